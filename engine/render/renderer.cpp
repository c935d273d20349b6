// Renderer: enabled flag and shared material.
#include "engine/render/renderer.h"

namespace engine {

Renderer::Renderer() = default;

Renderer::~Renderer() = default;

Material* Renderer::GetMaterial()
{
    Material* shared = m_sharedMaterial.Get();
    if (m_ownMaterial && shared == m_ownMaterial.get())
        return shared;
    m_ownMaterial = shared ? std::make_unique<Material>(*shared) : std::make_unique<Material>();
    m_sharedMaterial = Ref<Material>(m_ownMaterial.get());
    return m_ownMaterial.get();
}

void Renderer::Reflect(FieldList<Renderer>& fields) { fields.Add("sharedMaterial", &Renderer::m_sharedMaterial); }

} // namespace engine
