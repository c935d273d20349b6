// Lua registration of the animator and its controllers: parameters and states by name or by name hash.
#include "engine_lua/engine_lifetime.h"
#include "engine_lua/engine_types_lua.h"

#include "engine/animation/animator.h"
#include "engine/assets/animation_assets.h"

#include "lua_interop/interop.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace Corvane {

namespace {

using engine::Animator;

// Turns the state argument of Play and CrossFade into the hash that Animator works with. Strings
// are tested first, so the text "12" is hashed as a name and not taken for the hash 12. Nil, a
// boolean or a table matches neither test and ends in the exception.
int StateHash(const interop::Value& state)
{
    if (state.IsString())
        return Animator::StringToHash(state.As<std::string>());
    if (state.IsNumber())
        return state.As<int>();
    throw std::invalid_argument("a state is named by its hash (an integer) or its name (a string)");
}

// One overload per way of naming a parameter or state: its hash (an integer) or its name (a string).
template <class Result, class... Extra>
void ByHashOrName(interop::Class<Animator, engine::Behaviour>& animator, const char* name,
                  Result (Animator::*byHash)(int, Extra...), const std::string& usage, const std::string& text)
{
    // The same Lua name is registered twice, and the type of the first argument picks the
    // overload. Extra holds what follows the hash: for SetFloat it is one float, giving
    // (Animator&, int, float) and (Animator&, const std::string&, float). Both lambdas copy the
    // member pointer, since they are called long after this function has returned.
    animator
        .Method(name, [byHash](Animator& a, int hash, Extra... extra) { return (a.*byHash)(hash, extra...); },
                usage + ": " + text + "; the parameter named by its hash")
        .Method(name,
                [byHash](Animator& a, const std::string& parameter, Extra... extra) {
                    // The name is hashed at each call and then takes the by-hash path, so both
                    // forms reach the same parameter. A script that keeps the result of
                    // StringToHash saves this step.
                    return (a.*byHash)(Animator::StringToHash(parameter), extra...);
                },
                usage + ": the same, the parameter named by its name");
}

// Registers the base controller first, then the two classes that name it as their base.
// AnimatorController adds no methods of its own here; the override controller adds the clip
// replacements.
void RegisterControllers(interop::State& lua)
{
    using namespace engine;
    interop::Class<RuntimeAnimatorController, Object>(lua, "Engine.RuntimeAnimatorController",
                                                      "what an animator plays: a controller or an override of one");
    interop::Class<AnimatorController, RuntimeAnimatorController>(
        lua, "Engine.AnimatorController", "parameters, layers, states and transitions");
    // Clips are addressed by the name of the original, not of the replacement: after
    // SetClip("Walk", limp) the clip is still read with GetClip("Walk"), and SetClip("Walk", nil)
    // undoes it.
    interop::Class<AnimatorOverrideController, RuntimeAnimatorController>(
        lua, "Engine.AnimatorOverrideController", "a controller played with some of its clips replaced")
        .Method("GetClip", [](const AnimatorOverrideController& c, const std::string& name) { return c.GetClip(name); },
                "clip = controller:GetClip(originalName): the replacement of the clip of that name, or nil")
        .Method("SetClip",
                [](AnimatorOverrideController& c, const std::string& name, AnimationClip* clip) {
                    // The result has to be passed on: false is how a script learns that the name
                    // matched no clip.
                    return c.SetClip(name, clip);
                },
                "ok = controller:SetClip(originalName, clip): replaces that clip (nil plays the original again); "
                "false, with a warning, when the controller plays no clip of that name")
        .Property("overridesCount", &AnimatorOverrideController::GetOverridesCount,
                  "controller.overridesCount (read-only): the number of clips the controller plays");
}

void RegisterAnimator(interop::State& lua)
{
    // Kept in a variable because ByHashOrName takes the registration by non-const reference, which
    // a temporary cannot bind to.
    auto animator = interop::Class<Animator, engine::Behaviour>(lua, "Engine.Animator",
                                                                "plays a controller's states on its object");
    // StringToHash is a static of the class, called with a dot and without an animator, so scripts
    // can compute their hashes once, before they have one.
    animator
        .Static("StringToHash", [](const std::string& name) { return Animator::StringToHash(name); },
                "hash = Engine.Animator.StringToHash(name): the 32-bit hash (a signed integer) that names parameters "
                "and states everywhere")
        .Property("runtimeAnimatorController", &Animator::GetRuntimeAnimatorController,
                  &Animator::SetRuntimeAnimatorController,
                  "animator.runtimeAnimatorController: the Engine.RuntimeAnimatorController it plays, or nil")
        .Property("parameterCount", &Animator::GetParameterCount,
                  "animator.parameterCount (read-only): the number of its controller's parameters")
        .Property("applyRootMotion", &Animator::GetApplyRootMotion, &Animator::SetApplyRootMotion,
                  "animator.applyRootMotion: whether the clips' root motion moves the transform")
        .Property("speed", &Animator::GetSpeed, &Animator::SetSpeed, "animator.speed: the factor on its time");
    // The first template argument is the result, the rest are the values after the hash: <float>
    // is a getter that takes nothing more, <void, float> a setter that takes one float. They have
    // to agree with the member function passed, or the call does not compile.
    ByHashOrName<float>(animator, "GetFloat", &Animator::GetFloat, "v = animator:GetFloat(hash or name)",
                        "the float parameter; 0 with a warning for none of that type");
    ByHashOrName<void, float>(animator, "SetFloat", &Animator::SetFloat, "animator:SetFloat(hash or name, v)",
                              "sets the float parameter; a warning for none of that type");
    ByHashOrName<int>(animator, "GetInteger", &Animator::GetInteger, "v = animator:GetInteger(hash or name)",
                      "the int parameter; 0 with a warning for none of that type");
    ByHashOrName<void, int>(animator, "SetInteger", &Animator::SetInteger, "animator:SetInteger(hash or name, v)",
                            "sets the int parameter; a warning for none of that type");
    // The one getter that serves two parameter types: triggers have no getter of their own and are
    // read here.
    ByHashOrName<bool>(animator, "GetBool", &Animator::GetBool, "v = animator:GetBool(hash or name)",
                       "the bool parameter, or whether a trigger is set; false with a warning for none");
    ByHashOrName<void, bool>(animator, "SetBool", &Animator::SetBool, "animator:SetBool(hash or name, v)",
                             "sets the bool parameter; a warning for none of that type");
    // Triggers take no value, so Extra is empty and the hash or name is the only argument.
    ByHashOrName<void>(animator, "SetTrigger", &Animator::SetTrigger, "animator:SetTrigger(hash or name)",
                       "sets the trigger until a transition uses it or it is reset");
    ByHashOrName<void>(animator, "ResetTrigger", &Animator::ResetTrigger, "animator:ResetTrigger(hash or name)",
                       "clears the trigger");
    // Play and CrossFade take the state as a plain Lua value and sort it out in StateHash, so one
    // registration covers both ways of naming it along with the optional arguments. Beware of
    // feeding them an unchecked GetLayerIndex: its -1 for an unknown layer means "the first layer
    // that has the state" here.
    animator
        .Method("Play",
                [](Animator& a, const interop::Value& state, std::optional<int> layer, std::optional<float> time) {
                    // Only a left-out argument is replaced: Play("Run") becomes the hash of "Run",
                    // layer -1 and KEEP_TIME, while an explicit layer 0 or time 0 goes through as
                    // given. The time matters for a state that is already playing: 0 restarts it,
                    // none lets it go on from where it is.
                    a.Play(StateHash(state), layer.value_or(-1), time.value_or(Animator::KEEP_TIME));
                },
                "animator:Play(state[, layer[, normalizedTime]]): switches to the state (its hash or name) at once; "
                "layer -1 or none: the first layer that has it; without a time from 0, or where it is when it plays "
                "already; a warning for a state it does not have")
        .Method("CrossFade",
                [](Animator& a, const interop::Value& state, float duration, std::optional<int> layer,
                   std::optional<float> offset) {
                    // The duration is a share and not seconds, and has no default: 0.25 during a
                    // state 2 s long fades for 0.5 s.
                    a.CrossFade(StateHash(state), duration, layer.value_or(-1), offset.value_or(Animator::KEEP_TIME));
                },
                "animator:CrossFade(state, normalizedDuration[, layer[, normalizedTimeOffset]]): fades into the state "
                "(its hash or name) over that share of the current state's length")
        .Method("IsInTransition", &Animator::IsInTransition,
                "fading = animator:IsInTransition(layer): whether the layer is fading between two states")
        .Method("GetLayerIndex", [](Animator& a, const std::string& name) { return a.GetLayerIndex(name); },
                "index = animator:GetLayerIndex(name): the layer of that name, -1 when there is none");
}

} // namespace

// Controllers go first, so their classes are registered before Animator's
// runtimeAnimatorController property deals in them.
void RegisterEngineAnimation(interop::State& lua)
{
    RegisterControllers(lua);
    RegisterAnimator(lua);
}

} // namespace Corvane
