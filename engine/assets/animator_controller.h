// Animator controllers: the parameters, layers, states and transitions an animator plays; override controllers
// build on them with clips replaced.
#pragma once

#include "engine/assets/animation_clip.h"
#include "engine/documents/field_traits.h"
#include "engine/object.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace engine {

class AnimatorController;

// Numbered as the engine numbers them everywhere (documents use the names).
enum class AnimatorControllerParameterType { Float = 1, Int = 3, Bool = 4, Trigger = 9 };

struct AnimatorControllerParameter {
    std::string name;
    // NameHash(name), the key of every parameter operation.
    int nameHash = 0;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;
};

// If: a bool or trigger is set; IfNot: a bool is not; Greater, Less: a float or int against the threshold; Equals,
// NotEqual: an int against it.
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0.0f;
};

// Taken when every condition holds and, with an exit time, once the state's normalized time has reached it; a
// cross-fade of `duration` seconds into the destination. Triggers in its conditions are used up.
struct AnimatorStateTransition {
    std::string destination;
    float duration = 0.0f;
    bool hasExitTime = false;
    float exitTime = 1.0f;
    std::vector<AnimatorCondition> conditions;
};

struct AnimatorState {
    std::string name;
    // Null: an empty state one second long.
    Ref<AnimationClip> clip;
    float speed = 1.0f;
    std::vector<AnimatorStateTransition> transitions;
};

struct AnimatorControllerLayer {
    std::string name;
    // The state a layer starts in: this name, or the first state.
    std::string defaultState;
    // The animator calls OnAnimatorIK for this layer.
    bool ikPass = false;
    std::vector<AnimatorState> states;
    // Checked before the current state's own; never into the state already playing.
    std::vector<AnimatorStateTransition> anyStateTransitions;
};

// What an animator is given: a controller, or an override controller over one.
class RuntimeAnimatorController : public Object {
public:
    ~RuntimeAnimatorController() override;

    // The controller whose parameters and states play; null when there is none (an override without a base).
    virtual const AnimatorController* GetSourceController() const = 0;
    // The clip that plays where the source's states name `original`.
    virtual AnimationClip* ResolveClip(AnimationClip* original) const = 0;
    // The clips the states play, after overrides, each once, in layer and state order.
    std::vector<AnimationClip*> GetAnimationClips() const;

protected:
    RuntimeAnimatorController();
};

// Documents (.controller):
//   {"name": s,
//    "parameters": [{"name": s, "type": "float" | "int" | "bool" | "trigger", "default": number or bool}, ...],
//    "layers": [{"name": s, "defaultState": s, "ikPass": b,
//                "states": [{"name": s, "clip": {"guid": g} or {"key": k} or null, "speed": n,
//                            "transitions": [<transition>...]}, ...],
//                "anyState": [<transition>...]}, ...]}
//   transition: {"to": state, "duration": seconds, "exitTime": normalized time or null,
//                "conditions": [{"parameter": s, "mode": "if" | "ifNot" | "greater" | "less" | "equals" |
//                                "notEqual", "threshold": n}, ...]}
// Names are unique per list; "to", "defaultState" and condition parameters must exist, modes must suit the
// parameter's type, and a transition needs conditions or an exit time.
class AnimatorController final : public RuntimeAnimatorController {
public:
    AnimatorController();
    ~AnimatorController() override;

    // Throws FieldError naming the member ("layers[0].states[2].transitions[0]: ...").
    static std::unique_ptr<AnimatorController> FromDocument(const nlohmann::json& document, DocumentContext& context);

    const std::vector<AnimatorControllerParameter>& GetParameters() const { return m_parameters; }
    // A parameter with its hash; false (with a warning) when the name is taken.
    bool AddParameter(std::string name, AnimatorControllerParameterType type);
    AnimatorControllerParameter* FindParameter(std::string_view name);
    const AnimatorControllerParameter* FindParameter(std::string_view name) const;

    const std::vector<AnimatorControllerLayer>& GetLayers() const { return m_layers; }
    std::vector<AnimatorControllerLayer>& Layers() { return m_layers; }

    const AnimatorController* GetSourceController() const override { return this; }
    AnimationClip* ResolveClip(AnimationClip* original) const override { return original; }

private:
    std::vector<AnimatorControllerParameter> m_parameters;
    std::vector<AnimatorControllerLayer> m_layers;
};

// One replacement of an override controller.
struct AnimationClipOverride {
    Ref<AnimationClip> original;
    Ref<AnimationClip> replacement;

    // "original", "override".
    static void Reflect(FieldList<AnimationClipOverride>& fields);
};

// Plays its base controller with some clips replaced; the base may itself be an override controller (resolution goes
// down the chain). Documents (.overrideController):
//   {"name": s, "controller": {"guid": g} or {"key": k}, "overrides": [{"original": clip, "override": clip}, ...]}
class AnimatorOverrideController final : public RuntimeAnimatorController {
public:
    AnimatorOverrideController();
    explicit AnimatorOverrideController(RuntimeAnimatorController* controller);
    ~AnimatorOverrideController() override;

    RuntimeAnimatorController* GetRuntimeAnimatorController() const { return m_controller.Get(); }
    // Refused (error logged) when the chain of bases would come back to this controller.
    void SetRuntimeAnimatorController(RuntimeAnimatorController* controller);

    // The originals are the source controller's clips; one entry per original, in order, the replacement null
    // where there is none.
    int GetOverridesCount() const;
    std::vector<AnimationClipOverride> GetOverrides() const;
    // Each pair sets (or with a null replacement, clears) the replacement of its original.
    void ApplyOverrides(const std::vector<AnimationClipOverride>& overrides);
    // By the original clip's name: its replacement (null when none, or no original has that name) ...
    AnimationClip* GetClip(std::string_view originalName) const;
    // ... and setting it; false, with a warning, when no original clip has that name.
    bool SetClip(std::string_view originalName, AnimationClip* replacement);
    void SetClip(AnimationClip* original, AnimationClip* replacement);

    const AnimatorController* GetSourceController() const override;
    AnimationClip* ResolveClip(AnimationClip* original) const override;

    // "controller", "overrides".
    static void Reflect(FieldList<AnimatorOverrideController>& fields);

private:
    AnimationClip* OwnReplacement(const AnimationClip* original) const;

    Ref<RuntimeAnimatorController> m_controller;
    std::vector<AnimationClipOverride> m_overrides;
};

} // namespace engine
