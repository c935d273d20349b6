// MeshFilter holds the mesh of an object; MeshRenderer draws it with one shared material per submesh.
#pragma once

#include "engine/assets/mesh.h"
#include "engine/component.h"
#include "engine/documents/field_list.h"
#include "engine/render/renderer.h"

namespace engine {

class MeshFilter final : public Component {
public:
    MeshFilter();
    ~MeshFilter() override;

    Mesh* GetSharedMesh() const { return m_sharedMesh.Get(); }
    void SetSharedMesh(Mesh* mesh) { m_sharedMesh = Ref<Mesh>(mesh); }

    // "sharedMesh". Registered as "MeshFilter".
    static void Reflect(FieldList<MeshFilter>& fields);

private:
    Ref<Mesh> m_sharedMesh;
};

class MeshRenderer final : public Renderer {
public:
    MeshRenderer();
    ~MeshRenderer() override;

    // The mesh filter's mesh bounds placed by the object's transform; a point at its position without a mesh.
    Bounds GetBounds() const override;

    // The Renderer fields. Registered as "MeshRenderer".
    static void Reflect(FieldList<MeshRenderer>& fields);
};

} // namespace engine
