// Renderer: enabled flag and shared material.
#include "engine/render/renderer.h"

namespace engine {

Renderer::Renderer() = default;

Renderer::~Renderer() = default;

void Renderer::Reflect(FieldList<Renderer>& fields) { fields.Add("sharedMaterial", &Renderer::m_sharedMaterial); }

} // namespace engine
