// AnimationClip: a named length of animation with its events and a steady root motion; nothing is sampled.
#pragma once

#include "engine/documents/field_list.h"
#include "engine/math.h"
#include "engine/object.h"

#include <string>
#include <vector>

namespace engine {

// A call a clip makes at a moment of its playback, to the behaviours of the animator's object.
struct AnimationEvent {
    // Seconds from the clip's start.
    float time = 0.0f;
    std::string functionName;
    // An asset (an event asset, say) or null.
    Ref<Object> objectReferenceParameter;
    int intParameter = 0;
    float floatParameter = 0.0f;
    std::string stringParameter;

    // "time", "functionName", "objectReferenceParameter", "intParameter", "floatParameter", "stringParameter".
    static void Reflect(FieldList<AnimationEvent>& fields);
};

// Documents (.anim): {"length": s, "frameRate": fps, "loop": b, "rootVelocity": [x, y, z],
// "rootAngularVelocity": [x, y, z], "events": [<AnimationEvent fields>...]}.
class AnimationClip final : public Object {
public:
    AnimationClip();
    ~AnimationClip() override;

    float GetLength() const { return m_length; }
    void SetLength(float seconds) { m_length = seconds; }
    float GetFrameRate() const { return m_frameRate; }
    bool IsLooping() const { return m_loop; }
    void SetLooping(bool loop) { m_loop = loop; }

    // The motion of the animated object's root while the clip plays at speed 1: units per second in the object's
    // own axes, and degrees per second about them (Euler).
    const Vector3& GetRootVelocity() const { return m_rootVelocity; }
    void SetRootVelocity(const Vector3& velocity) { m_rootVelocity = velocity; }
    const Vector3& GetRootAngularVelocity() const { return m_rootAngularVelocity; }
    void SetRootAngularVelocity(const Vector3& degreesPerSecond) { m_rootAngularVelocity = degreesPerSecond; }

    // In the order given; the animator delivers the ones a step passes in time order.
    const std::vector<AnimationEvent>& GetEvents() const { return m_events; }
    void AddEvent(AnimationEvent event) { m_events.push_back(std::move(event)); }

    static void Reflect(FieldList<AnimationClip>& fields);

private:
    float m_length = 0.0f;
    float m_frameRate = 60.0f;
    bool m_loop = false;
    Vector3 m_rootVelocity;
    Vector3 m_rootAngularVelocity;
    std::vector<AnimationEvent> m_events;
};

} // namespace engine
