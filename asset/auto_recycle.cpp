// The self-recycling effect: its clock, its wait for particles and trails, and the give-back.
#include "asset/auto_recycle.h"

#include "asset/asset_service.h"

#include "engine/game_object.h"
#include "engine/time.h"

#include <algorithm>

namespace Corvane::Asset {

namespace {
// In PARTICLE_DISAPPEAR the effect starts waiting for its particles this long after a reset.
constexpr float PARTICLE_GRACE_SECONDS = 0.5f;
} // namespace

// Decides when an effect object is handed back to the asset service. ResetAll starts a run; Update
// then either advances the clock or, once m_waitForPS is set, waits until no particle lives and
// the trail delay has run out. Stop and OnEvent end emission early and, except in mode DURATION,
// switch Update to that waiting state. The particle and trail lists are gathered once and shared
// by all these steps.
AutoRecycle::AutoRecycle() = default;
AutoRecycle::~AutoRecycle() = default;

void AutoRecycle::Awake() { Gather(); }

void AutoRecycle::Gather()
{
    // An instance handed out under an inactive parent has not woken yet: the first use gathers instead.
    if (m_gathered)
        return;
    // Set even when nothing is found: children added or flags changed after this point do not
    // alter the lists.
    m_gathered = true;
    if (m_resFlag & PARTICLE) {
        for (auto* system : GetGameObject()->GetComponentsInChildren<engine::ParticleSystem>(true))
            m_particles.emplace_back(system);
    }
    if (m_resFlag & TRAIL) {
        for (auto* trail : GetGameObject()->GetComponentsInChildren<engine::TrailRenderer>(true))
            m_trails.emplace_back(trail);
    }
}

void AutoRecycle::ResetAll()
{
    Gather();
    if (m_resFlag & PARTICLE) {
        for (const auto& system : m_particles) {
            if (system)
                system->Play(false);
        }
    }
    if (m_resFlag & TRAIL) {
        for (const auto& trail : m_trails) {
            if (trail)
                trail->SetEmitting(true);
        }
    }
    m_timeLast = 0.0f;
    // An instance from the pool may still carry the flag from its last run; left set, it would go
    // back as soon as no particle was alive.
    m_waitForPS = false;
}

void AutoRecycle::Stop() { Recycle(false); }

void AutoRecycle::OnEvent()
{
    if (m_selfDestroyMode == SelfDestroy::ANIMATION_EVENT)
        Recycle(false);
}

void AutoRecycle::Recycle(bool force)
{
    // Without tracked particles there is nothing to wait for, so trails are cut off as well.
    if (!(m_resFlag & PARTICLE) || force) {
        AssetService::Recycle(GetGameObject());
        return;
    }
    Gather();
    for (const auto& system : m_particles) {
        if (!system)
            continue;
        // Without a ring buffer the live particles may finish; a ring buffer would keep them for ever.
        if (system->GetRingBufferMode() == engine::ParticleSystemRingBufferMode::Disabled)
            system->Stop(true, engine::ParticleSystemStopBehavior::StopEmitting);
        else
            system->Stop(false, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
    }
    // Starts below zero so that an effect without trails waits for its particles only. Trails of
    // 0.3 and 1.2 seconds give a delay of 1.2, enough for the longest to fade.
    m_trailDelay = -1.0f;
    for (const auto& trail : m_trails) {
        if (!trail)
            continue;
        trail->SetEmitting(false);
        m_trailDelay = std::max(m_trailDelay, trail->GetTime());
    }
    // In mode DURATION the clock simply runs on, and Update gives the object back when the time is
    // up.
    if (m_selfDestroyMode != SelfDestroy::DURATION)
        m_waitForPS = true;
}

bool AutoRecycle::AnyParticleAlive() const
{
    // References to destroyed systems count as not alive, so they cannot hold the effect back.
    return std::any_of(m_particles.begin(), m_particles.end(),
                       [](const auto& system) { return system && system->GetParticleCount() > 0; });
}

void AutoRecycle::Update()
{
    const float delta = engine::Time::GetDeltaTime();
    if (m_waitForPS) {
        m_trailDelay -= delta;
        if (!AnyParticleAlive() && m_trailDelay < 0.0f)
            AssetService::Recycle(GetGameObject());
        // The clock stands still while waiting, so the mode is no longer looked at.
        return;
    }
    m_timeLast += delta;
    if (m_selfDestroyMode == SelfDestroy::PARTICLE_DISAPPEAR) {
        // Right after a reset no particle may have been emitted yet, and an immediate check would
        // end the effect at once. The check itself starts with the next Update.
        if (m_timeLast > PARTICLE_GRACE_SECONDS)
            m_waitForPS = true;
    } else if (m_selfDestroyMode == SelfDestroy::DURATION) {
        if (m_timeLast >= m_destroyDuration)
            AssetService::Recycle(GetGameObject());
    }
}

void AutoRecycle::Reflect(engine::FieldList<AutoRecycle>& fields)
{
    fields.Add("resFlag", &AutoRecycle::m_resFlag)
        .Add("selfDestroyMode", &AutoRecycle::m_selfDestroyMode)
        .Add("destroyDuration", &AutoRecycle::m_destroyDuration)
        .Add("destroyEvent", &AutoRecycle::m_destroyEvent);
}

} // namespace Corvane::Asset
