// Mesh: only what draws and statistics read (vertex and sub-mesh counts, bounds); no vertex data.
#pragma once

#include "engine/documents/field_list.h"
#include "engine/math.h"
#include "engine/object.h"

#include <cstdint>
#include <string>

namespace engine {

// Documents: {"vertexCount": n, "subMeshCount": n, "triangleCount": n, "bounds": {"center": [..], "size": [..]}}.
class Mesh final : public Object {
public:
    Mesh();
    ~Mesh() override;

    int GetVertexCount() const { return m_vertexCount; }
    void SetVertexCount(int count) { m_vertexCount = count; }
    int GetSubMeshCount() const { return m_subMeshCount; }
    void SetSubMeshCount(int count) { m_subMeshCount = count; }
    int GetTriangleCount() const { return m_triangleCount; }
    void SetTriangleCount(int count) { m_triangleCount = count; }
    const Bounds& GetBounds() const { return m_bounds; }
    void SetBounds(const Bounds& bounds) { m_bounds = bounds; }

    static void Reflect(FieldList<Mesh>& fields);

    // The stand-in keeps no vertex data, so its mesh memory is reckoned from the counts: every live mesh as if each
    // vertex held a position, a normal and one texture coordinate (32 bytes) and each triangle three 32-bit indices.
    // What the profiler's "Mesh Memory" reports. Main thread, where meshes are changed.
    static std::int64_t LiveBytes();

private:
    int m_vertexCount = 0;
    int m_subMeshCount = 1;
    int m_triangleCount = 0;
    Bounds m_bounds;
};

} // namespace engine
