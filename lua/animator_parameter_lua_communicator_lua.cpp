// Lua registration of the animator parameter bridge.
#include "lua/animator_parameter_lua_communicator.h"

#include "engine_lua/engine_lifetime.h"

#include "lua_interop/interop.h"

namespace Corvane {

// Makes the two animator communicators usable from Lua, each described by a Lua name, help texts
// and members bound to C++ methods. Calls go straight to those methods, so their checks and
// exceptions decide what a script meets. OnEvent alone passes through a small lambda, which turns
// the engine reference from Lua into the raw pointer the method takes. The base communicator is
// registered before the root motion one, which names it as its base.
void RegisterAnimatorParameterLuaCommunicator(interop::State& lua)
{
    using LuaUtil::AnimatorParameterLuaCommunicator;
    using Communicator = AnimatorParameterLuaCommunicator;
    // Belongs to the help of methods that go through RequireAnimator. OnEvent and the two
    // properties are described without it because they do not throw when the animator is missing.
    // A new method that calls RequireAnimator should get its text through doc as well.
    const char* const noAnimator = "; raises when the object has no Engine.Animator";
    // Builds a new string for each call, which lives until the end of the whole chained statement.
    // The pointer can be captured by value since it points to a string literal.
    const auto doc = [noAnimator](const char* text) { return std::string(text) + noAnimator; };
    // ParameterSummary is read-only as a property, but the table behind it is open to writes:
    // scripts store their event handlers there, and OnEvent looks them up in that same table. Its
    // type numbers in the help text must stay in step with SummaryType.
    interop::Class<Communicator, engine::Behaviour>(
        lua, "Corvane.LuaUtil.AnimatorParameterLuaCommunicator",
        "drives the object's animator by parameter hashes and hands its animation events to Lua")
        .Property("Animator", &Communicator::GetAnimator,
                  "bridge.Animator (read-only): the Engine.Animator of its object, or nil when there is none")
        .Property("ParameterSummary", &Communicator::ParameterSummary,
                  "bridge.ParameterSummary (read-only): per parameter name {type = 1 float, 2 int, 3 bool, 4 trigger, "
                  "hash = Engine.Animator.StringToHash(name)}; a function stored under an animation event's name is "
                  "called as handler(ParameterSummary, value) for that event; nil without an animator")
        .Method("Play", &Communicator::Play, doc("bridge:Play(nameHash, layer): plays that state on that layer"))
        .Method("CrossFade", &Communicator::CrossFade,
                doc("bridge:CrossFade(nameHash, transitionDuration, layer): fades into that state over that share of "
                    "the current state's length"))
        .Method("GetFloat", &Communicator::GetFloat, doc("v = bridge:GetFloat(nameHash): the float parameter"))
        .Method("GetInteger", &Communicator::GetInteger,
                doc("v = bridge:GetInteger(nameHash): the int parameter"))
        .Method("GetBool", &Communicator::GetBool,
                doc("v = bridge:GetBool(nameHash): the bool parameter, or whether the trigger is set"))
        .Method("SetFloat", &Communicator::SetFloat, doc("bridge:SetFloat(nameHash, v): sets the float"))
        .Method("SetInteger", &Communicator::SetInteger, doc("bridge:SetInteger(nameHash, v): sets the int"))
        .Method("SetBool", &Communicator::SetBool, doc("bridge:SetBool(nameHash, v): sets the bool"))
        .Method("SetTrigger", &Communicator::SetTrigger,
                doc("bridge:SetTrigger(nameHash): sets the trigger until a transition uses it"))
        .Method("ResetTrigger", &Communicator::ResetTrigger,
                doc("bridge:ResetTrigger(nameHash): clears the trigger"))
        .Method("ChangeAnimatorController", &Communicator::ChangeAnimatorController,
                doc("bridge:ChangeAnimatorController(controller): the animator plays that "
                    "Engine.RuntimeAnimatorController from now on, instead of the object's private copy"))
        .Method("ChangeClip", &Communicator::ChangeClip,
                doc("bridge:ChangeClip(clipName, clip): replaces the clip of that name in the animator's override "
                    "controller (a warning when it plays none of that name); also raises when the controller is no "
                    "override controller"))
        .Method("GetLayerCurrentStateNameHash", &Communicator::GetLayerCurrentStateNameHash,
                doc("hash = bridge:GetLayerCurrentStateNameHash(layerIndex): the short name hash of the layer's "
                    "current state, 0 for none"))
        .Method("OnEvent",
                [](Communicator& bridge, engine::Ref<EventAsset::EventInstance> evt) { bridge.OnEvent(evt.Get()); },
                "bridge:OnEvent(eventInstance): as an animation event does: the handler of its EventName in "
                "ParameterSummary, if any, with its Value; nil or a destroyed event logs \"Animation Event Instance Is "
                "Null.\" and the object's name; a failing handler is logged");

    using RootMotion = LuaUtil::AnimatorParameterLuaCommunicator_RootMotionControl;
    // With Communicator as the base only the added method is listed here. A nil function arrives
    // as an empty callback, which OnAnimatorMove skips, while the flag is still set on the
    // animator.
    interop::Class<RootMotion, Communicator>(lua, "Corvane.LuaUtil.AnimatorParameterLuaCommunicator_RootMotionControl",
                                             "the animator bridge that hands root motion to a Lua function")
        .Method("SetRootMotionActivate", &RootMotion::SetRootMotionActivate,
                doc("bridge:SetRootMotionActivate(activate, fn): sets the animator's applyRootMotion and keeps fn "
                    "(nil clears it), called after every animator step as fn(deltaPosition, deltaRotation), an "
                    "Engine.Vector3 and an Engine.Quaternion; the transform is left to fn"));
}

} // namespace Corvane
