// Behaviours: the enabled flag, the life-cycle bookkeeping behind the callbacks, and their routines.
#include "engine/behaviour.h"

#include "engine/log.h"
#include "engine/scene.h"
#include "engine/world.h"

#include <fmt/format.h>

namespace engine {

namespace {

// Counts the calls that reached the default OnAnimatorMove, so the animator can tell an override from it.
int g_defaultAnimatorMoves = 0;

} // namespace

Behaviour::Behaviour() = default;

// Destroyed behaviours have left the registry already; one freed without being destroyed leaves it here.
Behaviour::~Behaviour() { detail::UnregisterBehaviour(*this); }

void Behaviour::SetEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    Refresh();
}

void Behaviour::Refresh()
{
    if (IsDestroyed())
        return;
    GameObject* object = GetGameObject();
    const Scene* scene = object->GetScene();
    // Objects outside every scene never wake; those of a scene being built wake when it is built.
    if (!scene || scene->IsBuilding())
        return;
    Ref<Behaviour> self(this);
    if (!object->IsActiveInHierarchy()) {
        if (m_live) {
            m_live = false;
            Guarded([this] { OnDisable(); });
            if (!self)
                return;
        }
        if (m_routineCount > 0)
            StopAllCoroutines();
        return;
    }
    if (!m_awoken) {
        m_awoken = true;
        Guarded([this] { Awake(); });
        if (!self)
            return;
    }
    // Awake or a nested change may have moved the state on; act on what holds now.
    const bool wanted = IsActiveAndEnabled();
    if (wanted && !m_live) {
        m_live = true;
        if (!m_started)
            detail::GetWorld().pendingStart.emplace_back(this);
        Guarded([this] { OnEnable(); });
    } else if (!wanted && m_live) {
        m_live = false;
        Guarded([this] { OnDisable(); });
    }
}

void Behaviour::OnAnimatorMove() { ++g_defaultAnimatorMoves; }

void Behaviour::MarkBehaviourDestroyed()
{
    detail::UnregisterBehaviour(*this);
    if (m_routineCount > 0)
        StopAllCoroutines();
}

void Behaviour::OnDestroyRequested(bool immediate)
{
    MarkBehaviourDestroyed();
    Component::OnDestroyRequested(immediate);
}

void Behaviour::OnTearDown()
{
    if (m_live) {
        m_live = false;
        Guarded([this] { OnDisable(); });
    }
    if (m_awoken)
        Guarded([this] { OnDestroy(); });
}

RoutineHandle Behaviour::StartCoroutine(Routine routine)
{
    Routine::Handle handle = routine.Release();
    if (!handle)
        return {};
    if (IsDestroyed() || !GetGameObject()->IsActiveInHierarchy()) {
        handle.destroy();
        Log::Error(fmt::format("Cannot start a routine on '{0}': the object is inactive or destroyed.", GetName()));
        return {};
    }
    return RoutineHandle(detail::StartRoutine(*this, handle));
}

void Behaviour::StopCoroutine(const RoutineHandle& handle)
{
    std::shared_ptr<detail::RoutineRecord> record = handle.m_record.lock();
    if (record && record->owner == this)
        detail::StopRoutine(*record);
}

void Behaviour::StopAllCoroutines() { detail::StopRoutinesOf(*this); }

namespace detail {

void BehaviourAccess::CallStart(Behaviour& behaviour)
{
    behaviour.m_started = true;
    Guarded([&behaviour] { behaviour.Start(); });
}

void BehaviourAccess::CallOnTransformChildrenChanged(Behaviour& behaviour)
{
    Guarded([&behaviour] { behaviour.OnTransformChildrenChanged(); });
}

void BehaviourAccess::CallOnTransformParentChanged(Behaviour& behaviour)
{
    Guarded([&behaviour] { behaviour.OnTransformParentChanged(); });
}

void BehaviourAccess::CallOnCollision(Behaviour& behaviour, ContactPhase phase, const Collision& collision)
{
    Guarded([&] {
        switch (phase) {
        case ContactPhase::Enter: behaviour.OnCollisionEnter(collision); break;
        case ContactPhase::Stay: behaviour.OnCollisionStay(collision); break;
        case ContactPhase::Exit: behaviour.OnCollisionExit(collision); break;
        }
    });
}

void BehaviourAccess::CallOnTrigger(Behaviour& behaviour, ContactPhase phase, Collider& other)
{
    Guarded([&] {
        switch (phase) {
        case ContactPhase::Enter: behaviour.OnTriggerEnter(other); break;
        case ContactPhase::Stay: behaviour.OnTriggerStay(other); break;
        case ContactPhase::Exit: behaviour.OnTriggerExit(other); break;
        }
    });
}

bool BehaviourAccess::CallOnAnimatorMove(Behaviour& behaviour)
{
    const int before = g_defaultAnimatorMoves;
    Guarded([&behaviour] { behaviour.OnAnimatorMove(); });
    return g_defaultAnimatorMoves == before;
}

void BehaviourAccess::CallOnAnimatorIK(Behaviour& behaviour, int layerIndex)
{
    Guarded([&] { behaviour.OnAnimatorIK(layerIndex); });
}

bool BehaviourAccess::CallOnAnimationEvent(Behaviour& behaviour, const AnimationEvent& event)
{
    bool taken = false;
    Guarded([&] { taken = behaviour.OnAnimationEvent(event); });
    return taken;
}

// The two hot loops of the frame: flat, in creation order, no allocation. Items appended during a pass wait for the
// next frame; a destroyed behaviour has left a null.
template <void (Behaviour::*Callback)()>
void BehaviourAccess::RunPass()
{
    std::vector<Behaviour*>& behaviours = Behaviours().behaviours;
    const std::size_t count = behaviours.size();
    for (std::size_t i = 0; i < count; ++i) {
        Behaviour* behaviour = behaviours[i];
        if (behaviour && behaviour->m_started && behaviour->IsActiveAndEnabled()) {
            try {
                (behaviour->*Callback)();
            } catch (...) {
                Log::Exception(std::current_exception());
            }
        }
    }
}

void BehaviourAccess::RunUpdatePass() { RunPass<&Behaviour::Update>(); }

void BehaviourAccess::RunLateUpdatePass() { RunPass<&Behaviour::LateUpdate>(); }

} // namespace detail

} // namespace engine
