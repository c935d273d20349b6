// Animator: bound controller state, parameters, playback with transitions, and the callbacks of one step.
#include "engine/animation/animator.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/name_hash.h"
#include "engine/time.h"
#include "engine/world.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Every animator, in creation order, for the frame's animation step.
std::vector<Animator*>& Registry()
{
    // Never freed: objects that the world frees at exit leave it from their destructors.
    static auto* const animators = new std::vector<Animator*>();
    return *animators;
}

std::string_view TypeName(AnimatorControllerParameterType type)
{
    switch (type) {
    case AnimatorControllerParameterType::Float: return "float";
    case AnimatorControllerParameterType::Int: return "int";
    case AnimatorControllerParameterType::Bool: return "bool";
    case AnimatorControllerParameterType::Trigger: return "trigger";
    }
    return "unknown";
}

// The events of a clip whose normalized times fall in the step from `before` to `after` (the start included for a
// fresh playback), in time order; looping clips repeat them every cycle.
void CollectEvents(const AnimationClip& clip, float length, float before, float after, bool fresh,
                   std::vector<AnimationEvent>& out)
{
    // Sorting pointers leaves the clip's own list as it is, and the stable sort keeps events of
    // equal time in their listed order.
    std::vector<const AnimationEvent*> sorted;
    for (const AnimationEvent& event : clip.GetEvents())
        sorted.push_back(&event);
    if (sorted.empty())
        return;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const AnimationEvent* a, const AnimationEvent* b) { return a->time < b->time; });
    // The step takes in its end but not its start, so an event exactly on the boundary of two
    // steps is delivered by the first alone. A fresh playback has no earlier step, hence the
    // exception for an event at its very start.
    auto passes = [&](float at) { return (at > before || (fresh && at == before)) && at <= after; };
    if (!clip.IsLooping()) {
        for (const AnimationEvent* event : sorted) {
            const float at = event->time / length;
            // Normalized time goes on growing past 1 in a clip that does not loop, so an event
            // timed beyond the clip's length is left out explicitly.
            if (at <= 1.0f && passes(at))
                out.push_back(*event);
        }
        return;
    }
    // Tries each cycle that the step touches. From 0.9 to 2.1 these are 0, 1 and 2: an event at
    // 0.5 is delivered once, at 1.5, and an event at 0 twice, at 1.0 and 2.0.
    for (float cycle = std::floor(before); cycle <= std::floor(after); cycle += 1.0f) {
        for (const AnimationEvent* event : sorted) {
            if (passes(cycle + event->time / length))
                out.push_back(*event);
        }
    }
}

} // namespace

bool AnimatorStateInfo::IsName(std::string_view name) const
{
    // Either form of the name matches: the state's own name or the layer's name, a dot and the
    // state's name.
    const int hash = NameHash(name);
    return hash == shortNameHash || hash == fullPathHash;
}

Animator::Animator()
{
    // Being static, this registers the shared step once, when the first animator is made; that one
    // step serves the whole registry.
    static const CallbackToken step = Engine::AddAnimation([] { RunAnimationStep(); });
    (void)step;
    Registry().push_back(this);
}

// The registry holds raw pointers, so an animator must leave it before its memory goes.
Animator::~Animator() { std::erase(Registry(), this); }

int Animator::StringToHash(std::string_view name) { return NameHash(name); }

void Animator::RunAnimationStep()
{
    // Handles: an animator's callbacks may destroy or create others.
    const std::vector<Animator*>& registry = Registry();
    // Constructors and destructors alter the registry itself, so the loop runs over this copy. An
    // animator created by a callback is first evaluated in the next step.
    std::vector<Ref<Animator>> animators(registry.begin(), registry.end());
    for (const Ref<Animator>& ref : animators) {
        Animator* animator = ref.Get();
        if (!animator || !detail::BehaviourAccess::IsLive(*animator))
            continue;
        const float delta = animator->m_updateMode == AnimatorUpdateMode::Normal ? Time::GetDeltaTime()
                                                                                 : Time::GetUnscaledDeltaTime();
        Guarded([&] { animator->Evaluate(delta); });
    }
}

void Animator::SetRuntimeAnimatorController(RuntimeAnimatorController* controller)
{
    m_controller = Ref<RuntimeAnimatorController>(controller);
    Sync();
}

// Compares the instance ids of the controller and its source with those last bound, and rebinds
// only when the source differs. The lookups and Evaluate start with this, so a controller that
// reached the field without the setter is picked up on next use. Id 0 stands for none.
void Animator::Sync()
{
    RuntimeAnimatorController* controller = m_controller.Get();
    const AnimatorController* source = controller ? controller->GetSourceController() : nullptr;
    const std::int64_t controllerId = controller ? controller->GetInstanceID() : 0;
    const std::int64_t sourceId = source ? source->GetInstanceID() : 0;
    if (controllerId == m_boundController && sourceId == m_boundSource)
        return;
    // Recorded before the source is compared, so that after a swap between controllers of one
    // source the next call returns early. The new controller's clips still take effect, because
    // ClipOf asks the controller each time.
    m_boundController = controllerId;
    if (sourceId != 0 && sourceId == m_boundSource)
        return; // the same states: values and playback stay
    m_boundSource = sourceId;
    Bind(source);
}

// Builds the runtime form of a controller, resolving state and parameter names to indexes once so
// that a step needs no string lookups. Parameter values and playback positions start over. A null
// source leaves no layers, and Evaluate then stops early.
void Animator::Bind(const AnimatorController* source)
{
    m_parameters.clear();
    m_values.clear();
    m_layers.clear();
    if (!source)
        return;
    m_parameters = source->GetParameters();
    // m_values runs parallel to m_parameters: one index serves both.
    for (const AnimatorControllerParameter& parameter : m_parameters)
        m_values.push_back({parameter.defaultFloat, parameter.defaultInt, parameter.defaultBool});

    auto parameterIndex = [this](const std::string& name) {
        for (std::size_t i = 0; i < m_parameters.size(); ++i) {
            if (m_parameters[i].name == name)
                return static_cast<int>(i);
        }
        return -1;
    };
    for (const AnimatorControllerLayer& sourceLayer : source->GetLayers()) {
        Layer layer;
        layer.name = sourceLayer.name;
        layer.ikPass = sourceLayer.ikPass;
        // Indexes refer to the source layer's list. layer.states is filled from it in the same
        // order and without gaps, so they hold there too, and a transition may lead to a state
        // that is bound later.
        auto stateIndex = [&sourceLayer](const std::string& name) {
            for (std::size_t i = 0; i < sourceLayer.states.size(); ++i) {
                if (sourceLayer.states[i].name == name)
                    return static_cast<int>(i);
            }
            return -1;
        };
        auto bindTransitions = [&](const std::vector<AnimatorStateTransition>& list) {
            std::vector<Transition> bound;
            for (const AnimatorStateTransition& transition : list) {
                Transition entry{stateIndex(transition.destination), transition, {}};
                if (entry.destination < 0) {
                    Log::Warning(fmt::format("Animator '{0}': layer '{1}' has no state \"{2}\" to go to; the "
                                             "transition is left out.",
                                             GetName(), layer.name, transition.destination));
                    continue;
                }
                // Keeps one index for each condition, in the same order, as ConditionsHold and
                // ConsumeTriggers rely on. A name that is not found is stored as -1, which makes
                // the condition fail, so such a transition is not taken.
                for (const AnimatorCondition& condition : transition.conditions)
                    entry.parameters.push_back(parameterIndex(condition.parameter));
                bound.push_back(std::move(entry));
            }
            return bound;
        };
        for (const AnimatorState& sourceState : sourceLayer.states) {
            State state;
            state.shortNameHash = NameHash(sourceState.name);
            // For a state "Run" in a layer "Base" this hashes "Base.Run", which tells apart states
            // of the same name in different layers.
            state.fullPathHash = NameHash(sourceLayer.name + "." + sourceState.name);
            state.clip = sourceState.clip;
            state.speed = sourceState.speed;
            state.transitions = bindTransitions(sourceState.transitions);
            layer.states.push_back(std::move(state));
        }
        layer.anyState = bindTransitions(sourceLayer.anyStateTransitions);
        const int defaultState = stateIndex(sourceLayer.defaultState);
        // An unknown default name falls back to the first state; -1 marks a layer without states,
        // which AdvanceLayer skips.
        layer.current.state = defaultState >= 0 ? defaultState : (layer.states.empty() ? -1 : 0);
        m_layers.push_back(std::move(layer));
    }
}

const std::vector<AnimatorControllerParameter>& Animator::GetParameters()
{
    Sync();
    return m_parameters;
}

// Returns the index of the first parameter with this hash, provided that its type is among
// `types`. A wrong type or an unknown hash logs a warning that names `operation` and gives -1,
// which the getters turn into 0 or false and the setters ignore.
int Animator::FindParameter(int nameHash, std::initializer_list<AnimatorControllerParameterType> types,
                            const char* operation)
{
    Sync();
    for (std::size_t i = 0; i < m_parameters.size(); ++i) {
        if (m_parameters[i].nameHash != nameHash)
            continue;
        if (std::find(types.begin(), types.end(), m_parameters[i].type) != types.end())
            return static_cast<int>(i);
        Log::Warning(fmt::format("Animator '{0}': {1}: the parameter '{2}' is a {3}.", GetName(), operation,
                                 m_parameters[i].name, TypeName(m_parameters[i].type)));
        return -1;
    }
    Log::Warning(fmt::format("Animator '{0}': {1}: there is no parameter of hash {2}.", GetName(), operation, nameHash));
    return -1;
}

float Animator::GetFloat(int nameHash)
{
    const int i = FindParameter(nameHash, {AnimatorControllerParameterType::Float}, "GetFloat");
    return i < 0 ? 0.0f : m_values[static_cast<std::size_t>(i)].floatValue;
}

void Animator::SetFloat(int nameHash, float value)
{
    const int i = FindParameter(nameHash, {AnimatorControllerParameterType::Float}, "SetFloat");
    if (i >= 0)
        m_values[static_cast<std::size_t>(i)].floatValue = value;
}

int Animator::GetInteger(int nameHash)
{
    const int i = FindParameter(nameHash, {AnimatorControllerParameterType::Int}, "GetInteger");
    return i < 0 ? 0 : m_values[static_cast<std::size_t>(i)].intValue;
}

void Animator::SetInteger(int nameHash, int value)
{
    const int i = FindParameter(nameHash, {AnimatorControllerParameterType::Int}, "SetInteger");
    if (i >= 0)
        m_values[static_cast<std::size_t>(i)].intValue = value;
}

bool Animator::GetBool(int nameHash)
{
    // A trigger keeps its pending state in boolValue, so it can be read here, although SetBool
    // refuses it.
    const int i = FindParameter(
        nameHash, {AnimatorControllerParameterType::Bool, AnimatorControllerParameterType::Trigger}, "GetBool");
    return i >= 0 && m_values[static_cast<std::size_t>(i)].boolValue;
}

void Animator::SetBool(int nameHash, bool value)
{
    const int i = FindParameter(nameHash, {AnimatorControllerParameterType::Bool}, "SetBool");
    if (i >= 0)
        m_values[static_cast<std::size_t>(i)].boolValue = value;
}

// The trigger stays set until ResetTrigger clears it or a transition that tests it is taken;
// setting it twice before then counts once.
void Animator::SetTrigger(int nameHash)
{
    const int i = FindParameter(nameHash, {AnimatorControllerParameterType::Trigger}, "SetTrigger");
    if (i >= 0)
        m_values[static_cast<std::size_t>(i)].boolValue = true;
}

void Animator::ResetTrigger(int nameHash)
{
    const int i = FindParameter(nameHash, {AnimatorControllerParameterType::Trigger}, "ResetTrigger");
    if (i >= 0)
        m_values[static_cast<std::size_t>(i)].boolValue = false;
}

// The pointer leads into m_layers, so it holds only until the next rebind.
Animator::Layer* Animator::FindLayer(int layer, const char* operation)
{
    Sync();
    if (layer >= 0 && static_cast<std::size_t>(layer) < m_layers.size())
        return &m_layers[static_cast<std::size_t>(layer)];
    Log::Warning(fmt::format("Animator '{0}': {1}: there is no layer {2}.", GetName(), operation, layer));
    return nullptr;
}

// `layer` is input and output: a negative value searches the layers from the first on, and success
// stores the layer found. If layers 0 and 1 both have a state "Run", its short hash with -1 gives
// layer 0. On failure neither output is changed.
bool Animator::FindState(int stateNameHash, int& layer, int& state, const char* operation)
{
    Sync();
    const std::size_t first = layer < 0 ? 0 : static_cast<std::size_t>(layer);
    const std::size_t last = layer < 0 ? m_layers.size() : first + 1;
    if (layer >= 0 && first >= m_layers.size()) {
        Log::Warning(fmt::format("Animator '{0}': {1}: there is no layer {2}.", GetName(), operation, layer));
        return false;
    }
    for (std::size_t l = first; l < last; ++l) {
        const std::vector<State>& states = m_layers[l].states;
        for (std::size_t s = 0; s < states.size(); ++s) {
            if (states[s].shortNameHash == stateNameHash || states[s].fullPathHash == stateNameHash) {
                layer = static_cast<int>(l);
                state = static_cast<int>(s);
                return true;
            }
        }
    }
    Log::Warning(fmt::format("Animator '{0}': {1}: there is no state of hash {2}.", GetName(), operation,
                             stateNameHash));
    return false;
}

// Cuts straight to the state and drops a transition in progress. The fresh flag lets the next step
// that moves time forward deliver events lying exactly at the start time.
void Animator::PlayAt(Layer& layer, int state, float normalizedTime)
{
    layer.inTransition = false;
    layer.next = Playback{};
    layer.current = Playback{state, normalizedTime, true};
}

void Animator::Play(int stateNameHash, int layer, float normalizedTime)
{
    int state = -1;
    if (!FindState(stateNameHash, layer, state, "Play"))
        return;
    Layer& target = m_layers[static_cast<std::size_t>(layer)];
    // Without an explicit time, playing the current state again changes nothing, so a call in
    // every frame does not restart it. During a transition the same call does cut back to that
    // state, at time 0.
    if (normalizedTime == KEEP_TIME && !target.inTransition && target.current.state == state)
        return;
    PlayAt(target, state, normalizedTime == KEEP_TIME ? 0.0f : normalizedTime);
}

// Begins a blend of `seconds`, or cuts at once when nothing is playing or the duration is not
// positive; the cut also keeps a zero out of transitionDuration, by which AdvanceLayer divides. If
// a transition is already running, its destination is replaced and the blend starts again from the
// current state.
void Animator::StartTransition(Layer& layer, int destination, float seconds, float normalizedTimeOffset)
{
    const float offset = normalizedTimeOffset == KEEP_TIME ? 0.0f : normalizedTimeOffset;
    if (layer.current.state < 0 || seconds <= 0.0f) {
        PlayAt(layer, destination, offset);
        return;
    }
    layer.next = Playback{destination, offset, true};
    layer.inTransition = true;
    layer.transitionDuration = seconds;
    layer.transitionElapsed = 0.0f;
}

void Animator::CrossFade(int stateNameHash, float normalizedDuration, int layer, float normalizedTimeOffset)
{
    int state = -1;
    if (!FindState(stateNameHash, layer, state, "CrossFade"))
        return;
    Layer& target = m_layers[static_cast<std::size_t>(layer)];
    // The duration is a fraction of the current state's length: 0.25 of a 2 second clip blends for
    // 0.5 seconds. Without a current state the length is 0, and StartTransition cuts.
    const float length =
        target.current.state < 0 ? 0.0f : LengthOf(target.states[static_cast<std::size_t>(target.current.state)]);
    StartTransition(target, state, normalizedDuration * length, normalizedTimeOffset);
}

// Unlike FindState, this logs nothing and answers false for a negative layer instead of searching
// them all.
bool Animator::HasState(int layer, int stateNameHash)
{
    Sync();
    if (layer < 0 || static_cast<std::size_t>(layer) >= m_layers.size())
        return false;
    const std::vector<State>& states = m_layers[static_cast<std::size_t>(layer)].states;
    return std::any_of(states.begin(), states.end(), [stateNameHash](const State& s) {
        return s.shortNameHash == stateNameHash || s.fullPathHash == stateNameHash;
    });
}

// The clip is resolved at each use and not stored by Bind, so a controller that substitutes clips
// takes effect without a rebind.
AnimationClip* Animator::ClipOf(const State& state) const
{
    const RuntimeAnimatorController* controller = m_controller.Get();
    return controller ? controller->ResolveClip(state.clip.Get()) : state.clip.Get();
}

// A state without a clip, or with a clip of no length, counts as 1 second long. This keeps the
// division in Advance defined and lets normalized time, and with it exit times, move on.
float Animator::LengthOf(const State& state) const
{
    const AnimationClip* clip = ClipOf(state);
    return clip && clip->GetLength() > 0.0f ? clip->GetLength() : 1.0f;
}

// `playback` must belong to `layer`, since its state is an index into that layer's states. The
// normalized time is passed on unwrapped: 2.25 means a quarter into the third cycle. A playback
// without a state gives default info.
AnimatorStateInfo Animator::InfoOf(const Layer& layer, const Playback& playback) const
{
    AnimatorStateInfo info;
    if (playback.state < 0)
        return info;
    const State& state = layer.states[static_cast<std::size_t>(playback.state)];
    const AnimationClip* clip = ClipOf(state);
    info.fullPathHash = state.fullPathHash;
    info.shortNameHash = state.shortNameHash;
    info.normalizedTime = playback.normalizedTime;
    info.length = LengthOf(state);
    info.speed = state.speed;
    info.loop = clip && clip->IsLooping();
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer)
{
    const Layer* found = FindLayer(layer, "GetCurrentAnimatorStateInfo");
    return found ? InfoOf(*found, found->current) : AnimatorStateInfo{};
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer)
{
    const Layer* found = FindLayer(layer, "GetNextAnimatorStateInfo");
    // Outside a transition `next` is an empty playback, so default info is returned.
    return found && found->inTransition ? InfoOf(*found, found->next) : AnimatorStateInfo{};
}

bool Animator::IsInTransition(int layer)
{
    const Layer* found = FindLayer(layer, "IsInTransition");
    return found && found->inTransition;
}

int Animator::GetLayerCount()
{
    Sync();
    return static_cast<int>(m_layers.size());
}

std::string Animator::GetLayerName(int layer)
{
    const Layer* found = FindLayer(layer, "GetLayerName");
    return found ? found->name : std::string();
}

// An unknown name gives -1 without a warning.
int Animator::GetLayerIndex(std::string_view name)
{
    Sync();
    for (std::size_t i = 0; i < m_layers.size(); ++i) {
        if (m_layers[i].name == name)
            return static_cast<int>(i);
    }
    return -1;
}

// Moves one playback, gathers the events it passes and adds its weighted root motion to sums that
// Evaluate has cleared. Normalized time counts cycles and is not wrapped: 0.5 seconds of a 2
// second clip at speed 1 lead from 0.9 to 1.15.
void Animator::Advance(Layer& layer, Playback& playback, float deltaTime, float weight, bool rootMotion,
                       std::vector<AnimationEvent>& events)
{
    const State& state = layer.states[static_cast<std::size_t>(playback.state)];
    const AnimationClip* clip = ClipOf(state);
    const float length = LengthOf(state);
    const float seconds = deltaTime * state.speed;
    const float before = playback.normalizedTime;
    const float after = before + seconds / length;
    // Events are gathered only while time runs forward; a paused or reversed state delivers none.
    if (clip && seconds > 0.0f) {
        CollectEvents(*clip, length, before, after, playback.fresh, events);
    }
    playback.normalizedTime = after;
    // Until time passes, events at the start are still to come.
    playback.fresh = playback.fresh && seconds <= 0.0f;
    if (rootMotion && clip) {
        // A clip that does not loop holds still past its end.
        const float moved = clip->IsLooping()
                                ? seconds
                                : (std::clamp(after, 0.0f, 1.0f) - std::clamp(before, 0.0f, 1.0f)) * length;
        // In a 2 second clip that does not loop, a step from 0.9 to 1.15 counts (1 - 0.9) * 2 =
        // 0.2 seconds of motion, not 0.5. At weight 0.25 that adds 0.05 seconds' worth of
        // velocity.
        m_deltaPosition += clip->GetRootVelocity() * (moved * weight);
        m_rootAngular += clip->GetRootAngularVelocity() * (moved * weight);
    }
}

// Every condition must hold. A transition without conditions passes, so only an exit time can hold
// it back.
bool Animator::ConditionsHold(const Transition& transition)
{
    for (std::size_t c = 0; c < transition.source.conditions.size(); ++c) {
        const int index = transition.parameters[c];
        if (index < 0)
            return false;
        const AnimatorCondition& condition = transition.source.conditions[c];
        const ParameterValue& value = m_values[static_cast<std::size_t>(index)];
        // The numeric modes compare as float; for a parameter of any type but Float the number
        // comes from intValue.
        const bool isFloat = m_parameters[static_cast<std::size_t>(index)].type == AnimatorControllerParameterType::Float;
        const float number = isFloat ? value.floatValue : static_cast<float>(value.intValue);
        bool holds = false;
        switch (condition.mode) {
        case AnimatorConditionMode::If: holds = value.boolValue; break;
        case AnimatorConditionMode::IfNot: holds = !value.boolValue; break;
        case AnimatorConditionMode::Greater: holds = number > condition.threshold; break;
        case AnimatorConditionMode::Less: holds = number < condition.threshold; break;
        case AnimatorConditionMode::Equals: holds = number == condition.threshold; break;
        case AnimatorConditionMode::NotEqual: holds = number != condition.threshold; break;
        }
        if (!holds)
            return false;
    }
    return true;
}

// Clears the triggers that the taken transition tests, so that they do not set it off again;
// triggers of transitions not taken stay set. The values are shared by the layers, which advance
// in order, so a trigger used up by layer 0 is already clear when layer 1 tests it in the same
// step.
void Animator::ConsumeTriggers(const Transition& transition)
{
    for (std::size_t c = 0; c < transition.source.conditions.size(); ++c) {
        const int index = transition.parameters[c];
        if (index >= 0 && m_parameters[static_cast<std::size_t>(index)].type == AnimatorControllerParameterType::Trigger)
            m_values[static_cast<std::size_t>(index)].boolValue = false;
    }
}

// During a transition both playbacks advance and no conditions are tested, so only Play or
// CrossFade can interrupt it. Otherwise the current state advances first, and then at most one
// transition begins: those from any state come before the state's own, and the first match in list
// order wins. Only the base layer adds root motion.
void Animator::AdvanceLayer(Layer& layer, bool baseLayer, float deltaTime, std::vector<AnimationEvent>& events)
{
    if (layer.current.state < 0)
        return;
    if (layer.inTransition) {
        // The weights use the time elapsed before this step: 0.1 seconds into a 0.4 second
        // transition the current state counts 0.75 and the next 0.25.
        const float blend = std::clamp(layer.transitionElapsed / layer.transitionDuration, 0.0f, 1.0f);
        Advance(layer, layer.current, deltaTime, 1.0f - blend, baseLayer, events);
        Advance(layer, layer.next, deltaTime, blend, baseLayer, events);
        // The absolute value lets a transition finish when the animator plays backwards too.
        layer.transitionElapsed += std::abs(deltaTime);
        if (layer.transitionElapsed >= layer.transitionDuration) {
            // `next` brings its own time and fresh flag along, so the destination plays on without
            // a restart.
            layer.current = layer.next;
            layer.next = Playback{};
            layer.inTransition = false;
        }
        return;
    }
    Advance(layer, layer.current, deltaTime, 1.0f, baseLayer, events);
    const Playback& current = layer.current;
    auto ready = [&current](const Transition& t) {
        // The time is not wrapped, so an exit time of 0.75 stays satisfied once passed: at 1.2,
        // early in the second cycle, the transition is still ready.
        return !t.source.hasExitTime || current.normalizedTime >= t.source.exitTime;
    };
    const Transition* taken = nullptr;
    for (const Transition& transition : layer.anyState) {
        // A transition from any state into the current one is passed over; otherwise it would
        // restart that state for as long as its conditions held.
        if (transition.destination != current.state && ready(transition) && ConditionsHold(transition)) {
            taken = &transition;
            break;
        }
    }
    if (!taken) {
        for (const Transition& transition : layer.states[static_cast<std::size_t>(current.state)].transitions) {
            if (ready(transition) && ConditionsHold(transition)) {
                taken = &transition;
                break;
            }
        }
    }
    if (taken) {
        ConsumeTriggers(*taken);
        // This duration is in seconds, not a fraction as in CrossFade, and KEEP_TIME starts the
        // destination at 0.
        StartTransition(layer, taken->destination, taken->source.duration, KEEP_TIME);
    }
}

// Offers each event to the object's live behaviours and warns when none takes it. A callback may
// destroy or disable this animator, so both are tested before each event and the remaining ones
// are dropped. The handle is tested first because `*this` may no longer exist.
void Animator::Deliver(const std::vector<AnimationEvent>& events)
{
    const Ref<Animator> self(this);
    for (const AnimationEvent& event : events) {
        if (!self || !detail::BehaviourAccess::IsLive(*this))
            return;
        bool taken = false;
        detail::ForEachLiveBehaviour(*GetGameObject(), [&](Behaviour& behaviour) {
            // The call stands before the `||` so that it is made even when another behaviour has
            // already taken the event.
            taken = detail::BehaviourAccess::CallOnAnimationEvent(behaviour, event) || taken;
        });
        if (!taken && self) {
            Log::Warning(fmt::format("Animator '{0}': the animation event '{1}' has no receiver.", GetName(),
                                     event.functionName));
        }
    }
}

void Animator::DeliverRootMotion()
{
    // Set when a behaviour's OnAnimatorMove call returns true; that behaviour then has charge of
    // the movement, and the transform is left alone here.
    bool overridden = false;
    const Ref<Animator> self(this);
    detail::ForEachLiveBehaviour(*GetGameObject(), [&](Behaviour& behaviour) {
        overridden = detail::BehaviourAccess::CallOnAnimatorMove(behaviour) || overridden;
    });
    // m_applyRootMotion is read after the callbacks, so a change they make counts in this step,
    // and only once `self` shows that the animator still exists.
    if (!self || !m_applyRootMotion || overridden)
        return;
    Transform* transform = GetTransform();
    transform->SetPosition(transform->GetPosition() + m_deltaPosition);
    transform->SetRotation(transform->GetRotation() * m_deltaRotation);
}

// Advances all layers first and runs callbacks only afterwards: events, then root motion, then IK
// for each layer that asks for it. In this order a callback may call Play or change the controller
// without disturbing a layer that is being advanced.
void Animator::Evaluate(float deltaTime)
{
    Sync();
    // Cleared before the early return, so that an animator without layers keeps no motion from an
    // earlier step.
    m_deltaPosition = Vector3();
    m_deltaRotation = Quaternion::Identity();
    m_rootAngular = Vector3();
    if (m_layers.empty())
        return;
    const float step = deltaTime * m_speed;
    std::vector<AnimationEvent> events;
    for (std::size_t i = 0; i < m_layers.size(); ++i)
        AdvanceLayer(m_layers[i], i == 0, step, events);
    // Advance sums root velocities in the object's own directions. They are converted here, before
    // root motion turns the object and before the callbacks run.
    m_deltaPosition = GetTransform()->TransformDirection(m_deltaPosition);
    // The angles of both blended states are summed first and converted once.
    m_deltaRotation = Quaternion::Euler(m_rootAngular);

    const Ref<Animator> self(this);
    Deliver(events);
    if (!self)
        return;
    DeliverRootMotion();
    // The size is read again on each pass because a callback may rebind the controller, and `self`
    // is tested first because it may destroy the animator.
    for (std::size_t i = 0; self && i < m_layers.size(); ++i) {
        if (!m_layers[i].ikPass)
            continue;
        const int layer = static_cast<int>(i);
        detail::ForEachLiveBehaviour(*GetGameObject(), [layer](Behaviour& behaviour) {
            detail::BehaviourAccess::CallOnAnimatorIK(behaviour, layer);
        });
    }
}

// Lists the settings only. Layers, values and playback are left out, since Sync builds them from
// the controller.
void Animator::Reflect(FieldList<Animator>& fields)
{
    fields.Add("controller", &Animator::m_controller)
        .Add("applyRootMotion", &Animator::m_applyRootMotion)
        .Add("speed", &Animator::m_speed)
        .Add("updateMode", &Animator::m_updateMode);
}

} // namespace engine
