// Internal to engine/: the process-wide state that the frame loop walks, and the passes over it.
#pragma once

#include "engine/behaviour.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/scene.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine::detail {

struct RoutineRecord {
    RoutineRecord() = default;
    RoutineRecord(const RoutineRecord&) = delete;
    RoutineRecord& operator=(const RoutineRecord&) = delete;
    ~RoutineRecord();

    Routine::Handle handle; // null once the frame is gone
    Behaviour* owner = nullptr;
    bool running = false;  // inside a step: the frame cannot be destroyed now
    bool finished = false; // ended, failed or stopped
};

struct ObjectAccess {
    static std::unique_ptr<GameObject> CreateDetached(std::string name, std::unique_ptr<Transform> transform)
    {
        return GameObject::CreateDetached(std::move(name), std::move(transform));
    }
    static GameObject* CreateWith(std::string name, Transform* parent, std::unique_ptr<Transform> transform)
    {
        return GameObject::CreateWith(std::move(name), parent, std::move(transform));
    }
    static GameObject* Adopt(std::unique_ptr<GameObject> root, Transform* parent)
    {
        return GameObject::Adopt(std::move(root), parent);
    }
    static void MarkDestroyed(Object& object) { object.MarkDestroyed(); }
    static void RequestDestroy(Object& object, bool immediate) { object.OnDestroyRequested(immediate); }
    static void TearDown(Object& object) { object.OnTearDown(); }
};

enum class ContactPhase { Enter, Stay, Exit };

// The one way the frame loop calls a behaviour's callbacks; each call is guarded.
struct BehaviourAccess {
    static bool IsStarted(const Behaviour& behaviour) { return behaviour.m_started; }
    static bool IsLive(const Behaviour& behaviour) { return behaviour.m_live; }
    static void CallStart(Behaviour& behaviour);
    static void CallOnTransformChildrenChanged(Behaviour& behaviour);
    static void CallOnTransformParentChanged(Behaviour& behaviour);
    static void CallOnCollision(Behaviour& behaviour, ContactPhase phase, const Collision& collision);
    static void CallOnTrigger(Behaviour& behaviour, ContactPhase phase, Collider& other);
    // True when the behaviour overrides OnAnimatorMove (it threw or not).
    static bool CallOnAnimatorMove(Behaviour& behaviour);
    static void CallOnAnimatorIK(Behaviour& behaviour, int layerIndex);
    static bool CallOnAnimationEvent(Behaviour& behaviour, const AnimationEvent& event);
    static std::size_t RegistryIndex(const Behaviour& behaviour) { return behaviour.m_registryIndex; }
    static void SetRegistryIndex(Behaviour& behaviour, std::size_t index) { behaviour.m_registryIndex = index; }
    static void ClearRegistryIndex(Behaviour& behaviour) { behaviour.m_registryIndex = Behaviour::NOT_REGISTERED; }
    static void AddRoutineCount(Behaviour& behaviour, int delta) { behaviour.m_routineCount += delta; }
    static void RunUpdatePass();
    static void RunLateUpdatePass();

private:
    template <void (Behaviour::*Callback)()>
    static void RunPass();
};

struct World {
    // Declared so that teardown at exit frees routines first and scenes last.
    std::vector<std::unique_ptr<Scene>> scenes; // loaded, in load order
    std::unique_ptr<Scene> dontDestroyOnLoad;
    Scene* activeScene = nullptr;
    Scene* buildingScene = nullptr;

    // Destroyed objects waiting for the end of the frame: torn down, then freed, in the order destroyed.
    std::vector<std::unique_ptr<Object>> graveyard;

    std::vector<Ref<Behaviour>> pendingStart;

    std::vector<std::shared_ptr<RoutineRecord>> routines;
    bool routinesFinished = false;
    std::int64_t endOfFrameSteps = 0; // how many end-of-frame routine steps have begun
};

World& GetWorld();

// Every behaviour in creation order; a destroyed one leaves a null until the end of the frame. Outside the world and
// never freed: a behaviour freed without being destroyed (an asset's object whose load was dropped, anything the
// world frees at exit) leaves it from its destructor.
struct BehaviourRegistry {
    std::vector<Behaviour*> behaviours;
    std::size_t vacant = 0;
};
BehaviourRegistry& Behaviours();

// Calls `call(behaviour)` for each behaviour of the object that has woken and is enabled and active, in component
// order. The list is taken first: behaviours added meanwhile wait for the next delivery, and one destroyed or
// disabled by an earlier call is skipped.
template <typename F>
void ForEachLiveBehaviour(const GameObject& object, F&& call)
{
    std::vector<Ref<Behaviour>> targets;
    for (Behaviour* behaviour : object.GetComponents<Behaviour>())
        targets.emplace_back(behaviour);
    for (const Ref<Behaviour>& target : targets) {
        Behaviour* behaviour = target.Get();
        if (behaviour && BehaviourAccess::IsLive(*behaviour))
            call(*behaviour);
    }
}

// Objects and behaviours (world.cpp).
void RegisterBehaviour(Behaviour& behaviour);
void UnregisterBehaviour(Behaviour& behaviour);
void RunStartPass();
void CarryOutDestroys();
// True while CarryOutDestroys runs; an immediate destroy then joins it instead.
bool IsTearingDown();
// For an immediate destroy of `root`: first the teardown of its components destroyed earlier in the frame.
void CarryOutDestroysWithin(GameObject& root);
void CompactBehaviours();

// The render step's own work (engine.cpp): runs before the render callbacks once installed; render/ installs it.
void SetFrameRenderer(void (*render)());
void RunFrameRenderer();

// Routines (routine.cpp).
std::shared_ptr<RoutineRecord> StartRoutine(Behaviour& owner, Routine::Handle handle);
void StopRoutine(RoutineRecord& record);
void StopRoutinesOf(const Behaviour& owner);
void StopAllRoutines();
void ResumeRoutines();           // frame step 5
void ResumeEndOfFrameRoutines(); // frame step 9
void CompactRoutines();

} // namespace engine::detail
