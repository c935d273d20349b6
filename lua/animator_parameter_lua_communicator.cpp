// AnimatorParameterLuaCommunicator: the private override controller, the parameter table and the event handlers.
#include "lua/animator_parameter_lua_communicator.h"

#include "lua/lua_vm.h"

#include "core/errors.h"
#include "core/host_service_manager.h"
#include "engine_lua/lua_call_failure.h"

#include "lua_interop/interop.h"

#include "engine/documents/type_registry.h"
#include "engine/game_object.h"
#include "engine/log.h"

namespace Corvane::LuaUtil {

namespace {

// The numbers the Lua program reads in "type".
int SummaryType(engine::AnimatorControllerParameterType type)
{
    using Type = engine::AnimatorControllerParameterType;
    // No default label: a value outside the four enumerators leaves the switch and reaches the
    // throw, so Lua is not given a number it has no meaning for.
    switch (type) {
    case Type::Float: return 1;
    case Type::Int: return 2;
    case Type::Bool: return 3;
    case Type::Trigger: return 4;
    }
    throw ArgumentOutOfRangeException("The animator parameter type " + std::to_string(static_cast<int>(type)) +
                                      " is not one of float, int, bool, trigger.");
}

} // namespace

AnimatorParameterLuaCommunicator::AnimatorParameterLuaCommunicator() = default;

AnimatorParameterLuaCommunicator::~AnimatorParameterLuaCommunicator() = default;

void AnimatorParameterLuaCommunicator::RegisterTypes()
{
    engine::ComponentTypes::Register<AnimatorParameterLuaCommunicator>("AnimatorParameterLuaCommunicator");
    engine::ComponentTypes::Register<AnimatorParameterLuaCommunicator_RootMotionControl>(
        "AnimatorParameterLuaCommunicator_RootMotionControl");
}

// The animator reference is stored first, then the controller is swapped, then the parameters are
// read from the animator as it stands after the swap. Without an animator all three members stay
// empty, which OnEvent and RequireAnimator both test for.
void AnimatorParameterLuaCommunicator::Awake()
{
    engine::Animator* animator = GetGameObject()->GetComponent<engine::Animator>();
    if (animator == nullptr) {
        engine::Log::Error("AnimatorParameterLuaCommunicator of " + GetGameObject()->GetName() + " has no Animator.");
        return;
    }
    m_animator = engine::Ref<engine::Animator>(animator);
    MakePrivateController(*animator);
    PublishParameters(*animator);
}

void AnimatorParameterLuaCommunicator::MakePrivateController(engine::Animator& animator)
{
    auto* shared = dynamic_cast<engine::AnimatorOverrideController*>(animator.GetRuntimeAnimatorController());
    // The cast gives null both for no controller and for one of another kind. The animator then
    // keeps what it has and m_privateController stays empty.
    if (shared == nullptr)
        return;
    m_privateController = std::make_unique<engine::AnimatorOverrideController>(shared);
    m_privateController->SetName(shared->GetName());
    // Name and overrides are carried over before the animator switches, so clips already replaced
    // in the shared controller stay replaced on this object.
    m_privateController->ApplyOverrides(shared->GetOverrides());
    // The animator gets a raw pointer; ownership stays with m_privateController.
    animator.SetRuntimeAnimatorController(m_privateController.get());
}

void AnimatorParameterLuaCommunicator::PublishParameters(engine::Animator& animator)
{
    auto* lua = Common::HostServiceManager::Get<LuaVM>(Common::HostServiceManager::ServiceType::LUA_SERVICE);
    if (lua == nullptr)
        return; // the registry has logged the empty slot
    interop::Table summary = lua->NewTable();
    for (const engine::AnimatorControllerParameter& parameter : animator.GetParameters()) {
        // A bool parameter "Run" becomes summary.Run = {type = 3, hash = its nameHash}.
        const interop::Table entry = summary.CreateTable(parameter.name);
        entry.Set("type", SummaryType(parameter.type));
        entry.Set("hash", parameter.nameHash);
    }
    // Stored only after the loop: if SummaryType throws for one parameter, the member stays empty
    // instead of holding half a table.
    m_parameterSummary = std::move(summary);
}

// The one gate to the animator for the operations below. It asks the reference again on each call
// and throws before anything is changed, so callers can use the result without a null test.
engine::Animator& AnimatorParameterLuaCommunicator::RequireAnimator() const
{
    engine::Animator* animator = m_animator.Get();
    if (animator == nullptr)
        throw InvalidOperationException("AnimatorParameterLuaCommunicator of " + GetGameObject()->GetName() +
                                        " has no Animator.");
    return *animator;
}

// This and the forwards below hand hashes, layers and values to the animator as given; the only
// check made here is that there is an animator.
void AnimatorParameterLuaCommunicator::Play(int nameHash, int layer) { RequireAnimator().Play(nameHash, layer); }

void AnimatorParameterLuaCommunicator::CrossFade(int nameHash, float transitionDuration, int layer)
{
    RequireAnimator().CrossFade(nameHash, transitionDuration, layer);
}

float AnimatorParameterLuaCommunicator::GetFloat(int nameHash) { return RequireAnimator().GetFloat(nameHash); }

int AnimatorParameterLuaCommunicator::GetInteger(int nameHash) { return RequireAnimator().GetInteger(nameHash); }

bool AnimatorParameterLuaCommunicator::GetBool(int nameHash) { return RequireAnimator().GetBool(nameHash); }

void AnimatorParameterLuaCommunicator::SetFloat(int nameHash, float value) { RequireAnimator().SetFloat(nameHash, value); }

void AnimatorParameterLuaCommunicator::SetInteger(int nameHash, int value)
{
    RequireAnimator().SetInteger(nameHash, value);
}

void AnimatorParameterLuaCommunicator::SetBool(int nameHash, bool value) { RequireAnimator().SetBool(nameHash, value); }

void AnimatorParameterLuaCommunicator::SetTrigger(int nameHash) { RequireAnimator().SetTrigger(nameHash); }

void AnimatorParameterLuaCommunicator::ResetTrigger(int nameHash) { RequireAnimator().ResetTrigger(nameHash); }

// m_privateController is left alone and no copy is made of the new controller, so a later
// ChangeClip changes the passed controller itself.
void AnimatorParameterLuaCommunicator::ChangeAnimatorController(engine::RuntimeAnimatorController* controller)
{
    RequireAnimator().SetRuntimeAnimatorController(controller);
}

void AnimatorParameterLuaCommunicator::ChangeClip(const std::string& clipName, engine::AnimationClip* clip)
{
    engine::Animator& animator = RequireAnimator();
    // Asks the animator what it plays now instead of using m_privateController, because
    // ChangeAnimatorController may have put another controller in its place.
    auto* controller = dynamic_cast<engine::AnimatorOverrideController*>(animator.GetRuntimeAnimatorController());
    if (controller == nullptr)
        throw InvalidOperationException("The animator of " + GetGameObject()->GetName() +
                                        " plays no override controller: its clips cannot be changed.");
    controller->SetClip(clipName, clip);
}

int AnimatorParameterLuaCommunicator::GetLayerCurrentStateNameHash(int layerIndex)
{
    return RequireAnimator().GetCurrentAnimatorStateInfo(layerIndex).shortNameHash;
}

void AnimatorParameterLuaCommunicator::OnEvent(EventAsset::EventInstance* evt)
{
    // Tested before the table, so a null event is logged even on an object that has no parameter
    // table.
    if (evt == nullptr) {
        engine::Log::Error("Animation Event Instance Is Null." + GetGameObject()->GetName());
        return;
    }
    // Empty when Awake found no animator or no Lua service; there is then nowhere a handler could
    // have been stored.
    if (!m_parameterSummary)
        return;
    // The lookup runs inside the logged call too, so an error it raises is treated like one from
    // the handler.
    CallLuaLogged([&] {
        // A parameter's own entry is a table, not a handler.
        const auto handler = m_parameterSummary.Get<interop::Value>(evt->EventName());
        // An unknown event name and a name that belongs to a parameter both end here without a
        // message. A handler stored under a parameter's name takes the place of that parameter's
        // entry.
        if (handler.IsFunction())
            handler.As<interop::Function>().Call(m_parameterSummary, evt->Value());
    });
}

// True means only that the function name matched: it is returned even when no handler exists or
// the handler failed.
bool AnimatorParameterLuaCommunicator::OnAnimationEvent(const engine::AnimationEvent& event)
{
    if (event.functionName != "OnEvent")
        return false;
    OnEvent(EventAsset::EventInstance::CarriedBy(event));
    return true;
}

void AnimatorParameterLuaCommunicator_RootMotionControl::SetRootMotionActivate(bool activate,
                                                                              OnRootMotionUpdate rootMotionUpdate)
{
    // Comes first because it may throw; the earlier callback is then still in place.
    RequireAnimator().SetApplyRootMotion(activate);
    // Kept whatever the flag says: OnAnimatorMove looks at the callback, not at activate, so
    // stopping the calls takes an empty callback.
    m_rootMotionUpdate = std::move(rootMotionUpdate);
}

// Uses GetAnimator and not RequireAnimator, so a missing animator ends the step quietly instead of
// throwing. The deltas are only passed on; nothing here moves the transform.
void AnimatorParameterLuaCommunicator_RootMotionControl::OnAnimatorMove()
{
    const engine::Animator* animator = GetAnimator();
    if (!m_rootMotionUpdate || animator == nullptr)
        return;
    CallLuaLogged([&] { m_rootMotionUpdate(animator->GetDeltaPosition(), animator->GetDeltaRotation()); });
}

} // namespace Corvane::LuaUtil
