// Animator: plays a controller's states on its object, keeps the parameters, takes transitions, and delivers clip
// events, root motion and IK callbacks to the object's behaviours in the frame's animation step.
#pragma once

#include "engine/assets/animator_controller.h"
#include "engine/behaviour.h"
#include "engine/documents/field_list.h"

#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct AnimatorStateInfo {
    // NameHash("Layer.State") and NameHash("State"); 0 for no state.
    int fullPathHash = 0;
    int shortNameHash = 0;
    // Loops of the state so far: 0.5 is halfway through the first; it keeps growing for a state that does not loop.
    float normalizedTime = 0.0f;
    // Of the clip that plays (after overrides), in seconds; 1 for a state without a clip.
    float length = 0.0f;
    float speed = 1.0f;
    bool loop = false;

    // True for the state's short name or its full path.
    bool IsName(std::string_view name) const;
};

// Normal: scaled game time; UnscaledTime: real frame time, ignoring the time scale.
enum class AnimatorUpdateMode { Normal = 0, UnscaledTime = 1 };

// Parameters and states are found by name hash (StringToHash); the name forms hash first. A missing parameter or
// state, or a parameter of another type, is a warning and changes nothing (gets return 0 / false). The controller is
// bound at first use and again whenever another one is set; a controller over the same source (an override
// controller, say) keeps the parameter values and the playing states, so only clips change.
class Animator final : public Behaviour {
public:
    static constexpr float KEEP_TIME = -std::numeric_limits<float>::infinity();

    Animator();
    ~Animator() override;

    // NameHash: FNV-1a 32-bit over the UTF-8 bytes (engine/name_hash.h).
    static int StringToHash(std::string_view name);

    RuntimeAnimatorController* GetRuntimeAnimatorController() const { return m_controller.Get(); }
    void SetRuntimeAnimatorController(RuntimeAnimatorController* controller);

    // Those of the current controller, in its order.
    const std::vector<AnimatorControllerParameter>& GetParameters();
    int GetParameterCount() { return static_cast<int>(GetParameters().size()); }

    float GetFloat(int nameHash);
    float GetFloat(std::string_view name) { return GetFloat(StringToHash(name)); }
    void SetFloat(int nameHash, float value);
    void SetFloat(std::string_view name, float value) { SetFloat(StringToHash(name), value); }
    int GetInteger(int nameHash);
    int GetInteger(std::string_view name) { return GetInteger(StringToHash(name)); }
    void SetInteger(int nameHash, int value);
    void SetInteger(std::string_view name, int value) { SetInteger(StringToHash(name), value); }
    // Also reads triggers.
    bool GetBool(int nameHash);
    bool GetBool(std::string_view name) { return GetBool(StringToHash(name)); }
    void SetBool(int nameHash, bool value);
    void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value); }
    // A trigger stays set until a transition uses it or it is reset.
    void SetTrigger(int nameHash);
    void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
    void ResetTrigger(int nameHash);
    void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }

    // Switches at once (ending any transition). Layer -1: the first layer with the state. The state is named by its
    // short or full-path hash. KEEP_TIME: from 0, or where it is when it is already playing.
    void Play(int stateNameHash, int layer = -1, float normalizedTime = KEEP_TIME);
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = KEEP_TIME)
    {
        Play(StringToHash(stateName), layer, normalizedTime);
    }
    // A transition into the state over `normalizedDuration` times the current state's length; the target starts at
    // the offset (KEEP_TIME: 0). Without a current state, or with no duration, it is Play.
    void CrossFade(int stateNameHash, float normalizedDuration, int layer = -1, float normalizedTimeOffset = KEEP_TIME);
    void CrossFade(std::string_view stateName, float normalizedDuration, int layer = -1,
                   float normalizedTimeOffset = KEEP_TIME)
    {
        CrossFade(StringToHash(stateName), normalizedDuration, layer, normalizedTimeOffset);
    }

    bool HasState(int layer, int stateNameHash);
    // During a transition the current state is the one faded from and the next one the target; otherwise the next
    // state is empty (hashes 0).
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer);
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer);
    bool IsInTransition(int layer);

    int GetLayerCount();
    std::string GetLayerName(int layer);
    // -1 when there is no layer of that name.
    int GetLayerIndex(std::string_view name);

    // With root motion applied the animator moves its transform by the base layer's motion, unless a behaviour of
    // the object overrides OnAnimatorMove (it then does the moving).
    bool GetApplyRootMotion() const { return m_applyRootMotion; }
    void SetApplyRootMotion(bool apply) { m_applyRootMotion = apply; }
    // The root motion of the last step: in world space, and as a rotation to apply after the current one.
    const Vector3& GetDeltaPosition() const { return m_deltaPosition; }
    const Quaternion& GetDeltaRotation() const { return m_deltaRotation; }
    float GetSpeed() const { return m_speed; }
    void SetSpeed(float speed) { m_speed = speed; }
    AnimatorUpdateMode GetUpdateMode() const { return m_updateMode; }
    void SetUpdateMode(AnimatorUpdateMode mode) { m_updateMode = mode; }

    // One step of `deltaTime` seconds (times the speed), now: every layer advances and takes its transitions, then
    // the clip events passed are delivered (in layer, then time order), then OnAnimatorMove (and root motion), then
    // OnAnimatorIK per layer with an IK pass. The frame's animation step calls it with the frame's delta for every
    // enabled animator on an active object, in creation order.
    void Evaluate(float deltaTime);

    // "controller", "applyRootMotion", "speed", "updateMode". Registered as "Animator".
    static void Reflect(FieldList<Animator>& fields);

private:
    struct ParameterValue {
        float floatValue = 0.0f;
        int intValue = 0;
        bool boolValue = false; // bools and triggers
    };
    struct Transition {
        int destination = -1;
        AnimatorStateTransition source;
        std::vector<int> parameters; // per condition, an index into the parameters (-1: none, never holds)
    };
    struct State {
        int shortNameHash = 0;
        int fullPathHash = 0;
        Ref<AnimationClip> clip; // as the source controller names it
        float speed = 1.0f;
        std::vector<Transition> transitions;
    };
    struct Playback {
        int state = -1;
        float normalizedTime = 0.0f;
        bool fresh = true; // events at its start time still fire
    };
    struct Layer {
        std::string name;
        bool ikPass = false;
        std::vector<State> states;
        std::vector<Transition> anyState;
        Playback current;
        Playback next;
        bool inTransition = false;
        float transitionDuration = 0.0f;
        float transitionElapsed = 0.0f;
    };
    static void RunAnimationStep();

    // Binds the controller when it changed (or was destroyed).
    void Sync();
    void Bind(const AnimatorController* source);
    // The index of the parameter of that hash when it is of one of the types (Float, Int, ...); -1, warned, when not.
    int FindParameter(int nameHash, std::initializer_list<AnimatorControllerParameterType> types,
                      const char* operation);
    Layer* FindLayer(int layer, const char* operation);
    // The layer and state index of a hash, for Play and cross-fades; false (warned) when there is none.
    bool FindState(int stateNameHash, int& layer, int& state, const char* operation);

    AnimationClip* ClipOf(const State& state) const;
    float LengthOf(const State& state) const;
    AnimatorStateInfo InfoOf(const Layer& layer, const Playback& playback) const;
    void PlayAt(Layer& layer, int state, float normalizedTime);
    void StartTransition(Layer& layer, int destination, float seconds, float normalizedTimeOffset);
    void Advance(Layer& layer, Playback& playback, float deltaTime, float weight, bool rootMotion,
                 std::vector<AnimationEvent>& events);
    void AdvanceLayer(Layer& layer, bool baseLayer, float deltaTime, std::vector<AnimationEvent>& events);
    bool ConditionsHold(const Transition& transition);
    void ConsumeTriggers(const Transition& transition);
    void Deliver(const std::vector<AnimationEvent>& events);
    void DeliverRootMotion();

    Ref<RuntimeAnimatorController> m_controller;
    bool m_applyRootMotion = false;
    float m_speed = 1.0f;
    AnimatorUpdateMode m_updateMode = AnimatorUpdateMode::Normal;

    // What is bound: instance ids, never reused, so a destroyed controller cannot be mistaken for a new one.
    std::int64_t m_boundController = 0;
    std::int64_t m_boundSource = 0;
    std::vector<AnimatorControllerParameter> m_parameters;
    std::vector<ParameterValue> m_values;
    std::vector<Layer> m_layers;
    Vector3 m_deltaPosition;
    Quaternion m_deltaRotation;
    Vector3 m_rootAngular; // degrees gathered during a step
};

} // namespace engine
