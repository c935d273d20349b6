// Renderer: enabled flag, shared materials and the shared drawing settings.
#include "engine/render/renderer.h"

#include "engine/game_object.h"
#include "engine/transform.h"


namespace engine {

// Holds the material list and drawing settings common to renderers, and computes world boxes. The
// first entry of the shared list doubles as the renderer's single material, so the single and list
// accessors work on the same data. GetMaterial builds on that by swapping a private copy into the
// first entry.
Renderer::Renderer() = default;

Renderer::~Renderer() = default;

bool Renderer::IsVisibleToCameras() const { return m_enabled && GetGameObject()->IsActiveInHierarchy(); }

Material* Renderer::GetSharedMaterial() const
{
    return m_sharedMaterials.empty() ? nullptr : m_sharedMaterials.front().Get();
}

void Renderer::SetSharedMaterial(Material* material)
{
    // An empty list grows to one entry; otherwise only the first changes and the materials of
    // later submeshes stay.
    if (m_sharedMaterials.empty())
        m_sharedMaterials.emplace_back(material);
    else
        m_sharedMaterials.front() = Ref<Material>(material);
}

std::vector<Material*> Renderer::GetSharedMaterials() const
{
    std::vector<Material*> materials;
    materials.reserve(m_sharedMaterials.size());
    for (const Ref<Material>& material : m_sharedMaterials)
        materials.push_back(material.Get());
    return materials;
}

void Renderer::SetSharedMaterials(const std::vector<Material*>& materials)
{
    m_sharedMaterials.assign(materials.begin(), materials.end());
}

Bounds Renderer::GetBounds() const { return Bounds(GetTransform()->GetPosition(), Vector3::Zero()); }

Matrix4x4 Renderer::GetLocalToWorldMatrix() const { return GetTransform()->GetLocalToWorldMatrix(); }

void Renderer::Reflect(FieldList<Renderer>& fields)
{
    fields.Add("sharedMaterials", &Renderer::m_sharedMaterials)
        .Add("shadowCastingMode", &Renderer::m_shadowCastingMode)
        .Add("receiveShadows", &Renderer::m_receiveShadows)
        .Add("renderingLayerMask", &Renderer::m_renderingLayerMask)
        .Add("sortingLayer", &Renderer::m_sortingLayer)
        .Add("motionVectors", &Renderer::m_motionVectors);
}

Bounds TransformBounds(const Matrix4x4& matrix, const Bounds& local)
{
    const Vector3 min = local.Min();
    const Vector3 max = local.Max();
    Vector3 low = matrix.MultiplyPoint3x4(min);
    Vector3 high = low;
    // Corner 0 seeded the box, so 1 to 7 remain. Bits 0, 1 and 2 pick max over min for x, y and z:
    // corner 5 is (max.x, min.y, max.z). All eight are needed because under rotation any corner
    // can become an extreme.
    for (int corner = 1; corner < 8; ++corner) {
        const Vector3 point((corner & 1) ? max.x : min.x, (corner & 2) ? max.y : min.y, (corner & 4) ? max.z : min.z);
        const Vector3 placed = matrix.MultiplyPoint3x4(point);
        low = glm::min(glm::vec3(low), glm::vec3(placed));
        high = glm::max(glm::vec3(high), glm::vec3(placed));
    }
    Bounds bounds;
    bounds.SetMinMax(low, high);
    return bounds;
}

Material* Renderer::GetMaterial()
{
    Material* shared = GetSharedMaterial();
    // The copy is reused only while it is still the first shared material, which keeps repeated
    // calls from copying again.
    if (m_ownMaterial && shared == m_ownMaterial.get())
        return shared;
    // The new copy is made before the assignment destroys the previous one, so pointers from an
    // earlier GetMaterial call dangle after this.
    m_ownMaterial = shared ? std::make_unique<Material>(*shared) : std::make_unique<Material>();
    // Without this the check above would fail on the next call, and every call would make another
    // copy.
    SetSharedMaterial(m_ownMaterial.get());
    return m_ownMaterial.get();
}

} // namespace engine
