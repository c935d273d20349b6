// Particle-system renderers: a placed local box.
#include "engine/render/particle_system_renderer.h"

namespace engine {

// Gives a particle system's renderer its world box by passing the stored local box through the
// object's matrix on each call, so moving the object needs no update here.
ParticleSystemRenderer::ParticleSystemRenderer() = default;

ParticleSystemRenderer::~ParticleSystemRenderer() = default;

Bounds ParticleSystemRenderer::GetBounds() const { return TransformBounds(GetLocalToWorldMatrix(), m_localBounds); }

void ParticleSystemRenderer::Reflect(FieldList<ParticleSystemRenderer>& fields)
{
    fields.Include<Renderer>().Add("localBounds", &ParticleSystemRenderer::m_localBounds);
}

} // namespace engine
