// ParticleSystem: play and stop state with a settable particle count, over the object and its descendants.
#include "engine/render/particle_system.h"

#include "engine/game_object.h"

namespace engine {

// Tracks whether a particle system plays and how many particles it holds, without advancing either
// over time. Play, Stop and Clear pass a small action to ForEach, which applies it to this system
// alone or to those found from its object downwards.
ParticleSystem::ParticleSystem() = default;

ParticleSystem::~ParticleSystem() = default;

template <typename F>
void ParticleSystem::ForEach(bool withChildren, F&& action)
{
    if (!withChildren) {
        action(*this);
        return;
    }
    // The true argument takes in inactive objects as well, so their state changes with the rest.
    for (ParticleSystem* system : GetGameObject()->GetComponentsInChildren<ParticleSystem>(true))
        action(*system);
}

void ParticleSystem::Play(bool withChildren)
{
    ForEach(withChildren, [](ParticleSystem& system) { system.m_playing = true; });
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior)
{
    ForEach(withChildren, [behavior](ParticleSystem& system) {
        system.m_playing = false;
        // With StopEmitting the count stays, so a system stopped with 3 particles is still alive
        // until the count is set to 0 or cleared.
        if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear)
            system.m_particleCount = 0;
    });
}

void ParticleSystem::Clear(bool withChildren)
{
    ForEach(withChildren, [](ParticleSystem& system) { system.m_particleCount = 0; });
}

bool ParticleSystem::IsAlive(bool withChildren) const
{
    if (!withChildren)
        return m_playing || m_particleCount > 0;
    // Loops itself instead of using ForEach, which is not const and could not return at the first
    // live system.
    for (const ParticleSystem* system : GetGameObject()->GetComponentsInChildren<ParticleSystem>(true)) {
        if (system->m_playing || system->m_particleCount > 0)
            return true;
    }
    return false;
}

void ParticleSystem::Reflect(FieldList<ParticleSystem>& fields)
{
    fields.Add("ringBufferMode", &ParticleSystem::m_ringBufferMode)
        .Add("duration", &ParticleSystem::m_duration)
        .Add("loop", &ParticleSystem::m_loop)
        .Add("playing", &ParticleSystem::m_playing);
}

} // namespace engine
