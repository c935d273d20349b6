// ParticleSystem: emission state and a live-particle count that tests set; no particles are simulated.
#pragma once

#include "engine/documents/field_list.h"
#include "engine/component.h"

namespace engine {

enum class ParticleSystemStopBehavior { StopEmittingAndClear, StopEmitting };
enum class ParticleSystemRingBufferMode { Disabled, PauseUntilReplaced, LoopUntilReplaced };

class ParticleSystem final : public Component {
public:
    ParticleSystem();
    ~ParticleSystem() override;

    // withChildren: also every particle system on the object's descendants, active or not.
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true,
              ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    void Clear(bool withChildren = true);

    // Playing and emitting go together here: Play starts both, Stop ends both.
    bool IsPlaying() const { return m_playing; }
    bool IsEmitting() const { return m_playing; }
    bool IsStopped() const { return !m_playing && m_particleCount == 0; }
    // Emitting or with live particles (on the descendants' systems too, with withChildren).
    bool IsAlive(bool withChildren = true) const;

    int GetParticleCount() const { return m_particleCount; }
    void SetParticleCount(int count) { m_particleCount = count < 0 ? 0 : count; }

    ParticleSystemRingBufferMode GetRingBufferMode() const { return m_ringBufferMode; }
    void SetRingBufferMode(ParticleSystemRingBufferMode mode) { m_ringBufferMode = mode; }
    float GetDuration() const { return m_duration; }
    void SetDuration(float seconds) { m_duration = seconds; }
    bool IsLooping() const { return m_loop; }
    void SetLooping(bool loop) { m_loop = loop; }

    // "ringBufferMode" (0 Disabled, 1 PauseUntilReplaced, 2 LoopUntilReplaced), "duration", "loop", "playing".
    // Registered as "ParticleSystem".
    static void Reflect(FieldList<ParticleSystem>& fields);

private:
    template <typename F>
    void ForEach(bool withChildren, F&& action);

    ParticleSystemRingBufferMode m_ringBufferMode = ParticleSystemRingBufferMode::Disabled;
    float m_duration = 5.0f;
    bool m_loop = true;
    bool m_playing = false;
    int m_particleCount = 0;
};

} // namespace engine
