// Mesh filters and mesh renderers: the renderer's box follows the filter's mesh and the transform.
#include "engine/render/mesh_renderer.h"

#include "engine/game_object.h"

namespace engine {

MeshFilter::MeshFilter() = default;

MeshFilter::~MeshFilter() = default;

void MeshFilter::Reflect(FieldList<MeshFilter>& fields) { fields.Add("sharedMesh", &MeshFilter::m_sharedMesh); }

MeshRenderer::MeshRenderer() = default;

MeshRenderer::~MeshRenderer() = default;

Bounds MeshRenderer::GetBounds() const
{
    const MeshFilter* filter = GetGameObject()->GetComponent<MeshFilter>();
    const Mesh* mesh = filter ? filter->GetSharedMesh() : nullptr;
    if (!mesh)
        return Renderer::GetBounds();
    return TransformBounds(GetLocalToWorldMatrix(), mesh->GetBounds());
}

void MeshRenderer::Reflect(FieldList<MeshRenderer>& fields) { fields.Include<Renderer>(); }

} // namespace engine
