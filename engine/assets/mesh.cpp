// Meshes: counts and bounds only.
#include "engine/assets/mesh.h"

#include <algorithm>
#include <mutex>
#include <unordered_set>

namespace engine {

namespace {

constexpr std::int64_t BYTES_PER_VERTEX = 32;
constexpr std::int64_t BYTES_PER_TRIANGLE = 3 * 4;

// Documents write the counts straight into the fields, so the bytes are reckoned when asked, over the live meshes.
struct LiveMeshes {
    std::mutex mutex;
    std::unordered_set<const Mesh*> meshes;
};

LiveMeshes& Live()
{
    static LiveMeshes live;
    return live;
}

} // namespace

Mesh::Mesh() : Object(std::string())
{
    LiveMeshes& live = Live();
    const std::lock_guard lock(live.mutex);
    live.meshes.insert(this);
}

Mesh::~Mesh()
{
    LiveMeshes& live = Live();
    const std::lock_guard lock(live.mutex);
    live.meshes.erase(this);
}

std::int64_t Mesh::LiveBytes()
{
    LiveMeshes& live = Live();
    const std::lock_guard lock(live.mutex);
    std::int64_t bytes = 0;
    for (const Mesh* mesh : live.meshes)
        bytes += std::max(mesh->m_vertexCount, 0) * BYTES_PER_VERTEX +
            std::max(mesh->m_triangleCount, 0) * BYTES_PER_TRIANGLE;
    return bytes;
}

void Mesh::Reflect(FieldList<Mesh>& fields)
{
    fields.Add("vertexCount", &Mesh::m_vertexCount)
        .Add("subMeshCount", &Mesh::m_subMeshCount)
        .Add("triangleCount", &Mesh::m_triangleCount)
        .Add("bounds", &Mesh::m_bounds);
}

} // namespace engine
