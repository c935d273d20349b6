// AutoRecycle: an effect that gives itself back after a duration, once its particles have died out, on an animation
// event or when stopped.
#pragma once

#include "engine/documents/field_list.h"
#include "engine/behaviour.h"
#include "engine/object.h"
#include "engine/render/particle_system.h"
#include "engine/render/trail_renderer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Corvane::Asset {

class AutoRecycle final : public engine::Behaviour {
public:
    enum ResourceFlag : std::int32_t { NONE = 0, PARTICLE = 1, TRAIL = 2 };
    enum class SelfDestroy : std::int32_t { NONE = 0, DURATION = 1, PARTICLE_DISAPPEAR = 2, ANIMATION_EVENT = 3, MANUAL = 4 };

    AutoRecycle();
    ~AutoRecycle() override;

    // Restarts the effect: particles play, trails emit, the clock starts again. Runs on every hand-out.
    void ResetAll();
    // Stops emission and gives the object back once particles and trails have ended (at once without particles).
    void Stop();
    // Stop, in mode ANIMATION_EVENT only: the target of animation events.
    void OnEvent();

    SelfDestroy SelfDestroyMode() const { return m_selfDestroyMode; }
    void SetSelfDestroyMode(SelfDestroy mode) { m_selfDestroyMode = mode; }
    float DestroyDuration() const { return m_destroyDuration; }
    void SetDestroyDuration(float seconds) { m_destroyDuration = seconds; }
    // Stored only.
    const std::string& DestroyEvent() const { return m_destroyEvent; }
    void SetDestroyEvent(std::string name) { m_destroyEvent = std::move(name); }

    std::int32_t ResFlag() const { return m_resFlag; }
    void SetResFlag(std::int32_t flags) { m_resFlag = flags; }
    bool IsWaitingForParticles() const { return m_waitForPS; }

    // "resFlag", "selfDestroyMode", "destroyDuration", "destroyEvent". Registered as "AutoRecycle".
    static void Reflect(engine::FieldList<AutoRecycle>& fields);

protected:
    void Awake() override;
    void Update() override;

private:
    void Gather();
    void Recycle(bool force);
    bool AnyParticleAlive() const;

    std::int32_t m_resFlag = PARTICLE | TRAIL;
    SelfDestroy m_selfDestroyMode = SelfDestroy::DURATION;
    float m_destroyDuration = 1.0f;
    std::string m_destroyEvent;
    std::vector<engine::Ref<engine::ParticleSystem>> m_particles;
    std::vector<engine::Ref<engine::TrailRenderer>> m_trails;
    bool m_gathered = false;
    float m_timeLast = 0.0f;
    bool m_waitForPS = false;
    float m_trailDelay = 0.0f;
};

} // namespace Corvane::Asset
