// Behaviour: a component that can be enabled and receives the engine's life-cycle and per-frame callbacks.
#pragma once

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/routine.h"

#include <cstddef>
#include <limits>

namespace engine {

class Collider;
class Collision;
struct AnimationEvent;

namespace detail {
struct BehaviourAccess;
}

class Behaviour : public Component {
public:
    ~Behaviour() override;

    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const { return m_enabled && GetGameObject()->IsActiveInHierarchy(); }

    // Runs the routine's first step at once, then resumes it as its waits end. The routines of a behaviour stop when
    // it is destroyed or its object becomes inactive in the hierarchy; on an inactive object none starts (an error is
    // logged and the handle is done).
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(const RoutineHandle& handle);
    void StopAllCoroutines();

protected:
    Behaviour();

    // Awake: once, when the object is first active in the hierarchy (enabled or not).
    // OnEnable / OnDisable: on each change of "enabled and active in the hierarchy".
    // Start: once, in the first frame step after the first OnEnable, before the first Update.
    // OnDestroy: once, at the teardown of a behaviour that woke.
    // OnTransformChildrenChanged: while enabled and active, when a child is added, removed or reordered.
    // OnTransformParentChanged: while enabled and active, on the moved object and its descendants after SetParent
    // gave it another parent (after the parents' OnTransformChildrenChanged).
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTransformChildrenChanged() {}
    virtual void OnTransformParentChanged() {}

    // Physics (physics/), at the end of frame step 3, on the objects of both colliders: a contact that began, goes
    // on or ended since the last physics step. Collisions between solid colliders, triggers when either is one.
    virtual void OnCollisionEnter(const Collision& collision) {}
    virtual void OnCollisionStay(const Collision& collision) {}
    virtual void OnCollisionExit(const Collision& collision) {}
    virtual void OnTriggerEnter(Collider& other) {}
    virtual void OnTriggerStay(Collider& other) {}
    virtual void OnTriggerExit(Collider& other) {}

    // The animator (animation/) of this object, in frame step 6. OnAnimatorMove: after the animator advanced; a
    // behaviour that overrides it takes over the root motion (the animator then leaves the transform alone).
    // OnAnimatorIK: once per layer that has an IK pass.
    virtual void OnAnimatorMove();
    virtual void OnAnimatorIK(int layerIndex) {}
    // An event of a playing clip. True when this behaviour has a function of the event's name (the animator warns
    // when no behaviour of the object takes an event).
    virtual bool OnAnimationEvent(const AnimationEvent& event) { return false; }

    void OnDestroyRequested(bool immediate) override;
    void OnTearDown() override;

private:
    friend class GameObject;
    friend struct detail::BehaviourAccess;

    static constexpr std::size_t NOT_REGISTERED = std::numeric_limits<std::size_t>::max();

    // Brings the callbacks in line with the current state: Awake, OnEnable/OnDisable, routines stopped.
    void Refresh();
    void MarkBehaviourDestroyed();

    std::size_t m_registryIndex = NOT_REGISTERED;
    int m_routineCount = 0;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_live = false; // OnEnable delivered, OnDisable not yet
    bool m_started = false;
};

} // namespace engine
