// Animator controllers: their documents, checked whole, and the clip resolution of override chains.
#include "engine/assets/animator_controller.h"

#include "engine/log.h"
#include "engine/name_hash.h"

#include <fmt/format.h>

#include <algorithm>

namespace engine {

namespace {

// A chain of override controllers longer than this is taken to loop.
constexpr int MAX_CHAIN = 64;

// Reads member `name` of `object` into `out` when present; errors name the path.
template <typename T>
void ReadOptional(const nlohmann::json& object, const char* name, T& out, DocumentContext& context,
                  const std::string& path)
{
    // An absent key leaves `out` as the caller set it, which is how a record's default survives. A
    // key holding null counts as present and still goes to the field reader.
    const auto found = object.find(name);
    if (found == object.end())
        return;
    try {
        FieldTraits<T>::Read(*found, out, context);
    } catch (const FieldError& error) {
        // Rethrown with the place in front, so a bad speed reads like: layers[0]: states[2]:
        // "speed": followed by the reader's own message.
        throw FieldError(fmt::format("{0}\"{1}\": {2}", path, name, error.what()));
    }
}

// Missing and null both give the shared empty array, so callers can loop without a special case.
// Otherwise the reference points into `object`, which must outlive its use.
const nlohmann::json& RequireArray(const nlohmann::json& object, const char* name, const std::string& path)
{
    static const nlohmann::json empty = nlohmann::json::array();
    const auto found = object.find(name);
    if (found == object.end() || found->is_null())
        return empty;
    if (!found->is_array())
        throw FieldError(fmt::format("{0}\"{1}\" must be an array", path, name));
    return *found;
}

void RequireObject(const nlohmann::json& value, const std::string& path)
{
    if (!value.is_object())
        throw FieldError(fmt::format("{0}must be a JSON object", path));
}

// A missing name and an empty one end in the same error, because the local string starts empty and
// an absent key leaves it so.
std::string RequireName(const nlohmann::json& object, DocumentContext& context, const std::string& path)
{
    std::string name;
    ReadOptional(object, "name", name, context, path);
    if (name.empty())
        throw FieldError(fmt::format("{0}\"name\" is missing or empty", path));
    return name;
}

// The match is exact and case-sensitive: "Float" is refused. A document without "type" arrives
// here as an empty text and is refused too.
AnimatorControllerParameterType ParameterType(const std::string& text, const std::string& path)
{
    if (text == "float")
        return AnimatorControllerParameterType::Float;
    if (text == "int")
        return AnimatorControllerParameterType::Int;
    if (text == "bool")
        return AnimatorControllerParameterType::Bool;
    if (text == "trigger")
        return AnimatorControllerParameterType::Trigger;
    throw FieldError(fmt::format("{0}\"type\": \"{1}\" is not float, int, bool or trigger", path, text));
}

AnimatorConditionMode ConditionMode(const std::string& text, const std::string& path)
{
    static const std::pair<const char*, AnimatorConditionMode> modes[] = {
        {"if", AnimatorConditionMode::If},         {"ifNot", AnimatorConditionMode::IfNot},
        {"greater", AnimatorConditionMode::Greater}, {"less", AnimatorConditionMode::Less},
        {"equals", AnimatorConditionMode::Equals}, {"notEqual", AnimatorConditionMode::NotEqual}};
    for (const auto& [name, mode] : modes) {
        if (text == name)
            return mode;
    }
    throw FieldError(
        fmt::format("{0}\"mode\": \"{1}\" is not if, ifNot, greater, less, equals or notEqual", path, text));
}

// Decides which comparisons a parameter type can take part in. A float allows only greater and
// less, since exact equality is unreliable on floats; a trigger allows only "if".
bool ModeSuits(AnimatorConditionMode mode, AnimatorControllerParameterType type)
{
    using Mode = AnimatorConditionMode;
    using Type = AnimatorControllerParameterType;
    switch (mode) {
    case Mode::If: return type == Type::Bool || type == Type::Trigger;
    case Mode::IfNot: return type == Type::Bool;
    case Mode::Greater:
    case Mode::Less: return type == Type::Float || type == Type::Int;
    case Mode::Equals:
    case Mode::NotEqual: return type == Type::Int;
    }
    return false;
}

// Needs the parameter's type to be set already, because the type picks which default member the
// single "default" key is read into.
void ReadDefault(const nlohmann::json& document, AnimatorControllerParameter& parameter, DocumentContext& context,
                 const std::string& path)
{
    switch (parameter.type) {
    case AnimatorControllerParameterType::Float: ReadOptional(document, "default", parameter.defaultFloat, context, path); break;
    case AnimatorControllerParameterType::Int: ReadOptional(document, "default", parameter.defaultInt, context, path); break;
    case AnimatorControllerParameterType::Bool: ReadOptional(document, "default", parameter.defaultBool, context, path); break;
    // A trigger has no starting value, so a "default" given for one is ignored without an error.
    case AnimatorControllerParameterType::Trigger: break;
    }
}

// Works on layers and states alike, as both have a `name`. It is a linear scan, so the duplicate
// checks cost quadratic time in the number of items.
template <typename T>
bool HasNamed(const std::vector<T>& items, std::string_view name)
{
    return std::any_of(items.begin(), items.end(), [name](const T& item) { return item.name == name; });
}

// Fills one controller from a JSON document and throws FieldError at the first problem, passing
// down a path text that grows with each level. Parameters and layers already added stay in the
// controller after a throw, so the caller must discard it. It holds references only, so the
// controller and the context must outlive it.
class ControllerReader {
public:
    ControllerReader(AnimatorController& controller, DocumentContext& context)
        : m_controller(controller), m_context(context)
    {
    }

    void Read(const nlohmann::json& document)
    {
        RequireObject(document, "the controller document ");
        // Parameters come before layers because ReadCondition looks each condition's parameter up
        // in the controller; in the other order, the lookups would fail.
        const nlohmann::json& parameters = RequireArray(document, "parameters", "");
        for (std::size_t i = 0; i < parameters.size(); ++i)
            ReadParameter(parameters[i], fmt::format("parameters[{0}]: ", i));
        const nlohmann::json& layers = RequireArray(document, "layers", "");
        for (std::size_t i = 0; i < layers.size(); ++i)
            ReadLayer(layers[i], fmt::format("layers[{0}]: ", i));
    }

private:
    void ReadParameter(const nlohmann::json& document, const std::string& path)
    {
        RequireObject(document, path);
        std::string name = RequireName(document, m_context, path);
        std::string typeName;
        ReadOptional(document, "type", typeName, m_context, path);
        const AnimatorControllerParameterType type = ParameterType(typeName, path);
        // Checked here although AddParameter checks as well: that one only warns and returns
        // false, while a document with a duplicate must be refused.
        if (m_controller.FindParameter(name))
            throw FieldError(fmt::format("{0}the parameter \"{1}\" is declared twice", path, name));
        m_controller.AddParameter(name, type);
        // Looked up again after the insertion, since AddParameter returns no pointer to the stored
        // record and the default must go into that record, not a copy.
        ReadDefault(document, *m_controller.FindParameter(name), m_context, path);
    }

    void ReadLayer(const nlohmann::json& document, const std::string& path)
    {
        RequireObject(document, path);
        AnimatorControllerLayer layer;
        layer.name = RequireName(document, m_context, path);
        // The layer being read is not in the controller yet, so this compares it with the earlier
        // layers only.
        if (HasNamed(m_controller.GetLayers(), layer.name))
            throw FieldError(fmt::format("{0}the layer \"{1}\" is declared twice", path, layer.name));
        ReadOptional(document, "defaultState", layer.defaultState, m_context, path);
        ReadOptional(document, "ikPass", layer.ikPass, m_context, path);
        const nlohmann::json& states = RequireArray(document, "states", path);
        for (std::size_t i = 0; i < states.size(); ++i) {
            const std::string at = fmt::format("{0}states[{1}]: ", path, i);
            RequireObject(states[i], at);
            AnimatorState state;
            state.name = RequireName(states[i], m_context, at);
            if (HasNamed(layer.states, state.name))
                throw FieldError(fmt::format("{0}the state \"{1}\" is declared twice", at, state.name));
            ReadOptional(states[i], "clip", state.clip, m_context, at);
            ReadOptional(states[i], "speed", state.speed, m_context, at);
            state.transitions = ReadTransitions(states[i], "transitions", at);
            layer.states.push_back(std::move(state));
        }
        layer.anyStateTransitions = ReadTransitions(document, "anyState", path);
        // Tested once the states are read, as the name may refer to any of them. Leaving the
        // default state empty is accepted.
        if (!layer.defaultState.empty() && !HasNamed(layer.states, layer.defaultState))
            throw FieldError(fmt::format("{0}\"defaultState\": the layer has no state \"{1}\"", path, layer.defaultState));
        // Destinations wait until the whole layer is read, so that a transition may lead to a
        // state declared later, or back to its own.
        CheckDestinations(layer, path);
        m_controller.Layers().push_back(std::move(layer));
    }

    std::vector<AnimatorStateTransition> ReadTransitions(const nlohmann::json& owner, const char* member,
                                                         const std::string& path)
    {
        std::vector<AnimatorStateTransition> transitions;
        const nlohmann::json& list = RequireArray(owner, member, path);
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string at = fmt::format("{0}{1}[{2}]: ", path, member, i);
            RequireObject(list[i], at);
            AnimatorStateTransition transition;
            ReadOptional(list[i], "to", transition.destination, m_context, at);
            if (transition.destination.empty())
                throw FieldError(fmt::format("{0}\"to\" is missing or empty", at));
            ReadOptional(list[i], "duration", transition.duration, m_context, at);
            // ReadOptional cannot tell its caller whether the key was there, so presence is tested
            // separately. Null counts as no exit time, while 0 is a real one and sets the flag.
            if (const auto exit = list[i].find("exitTime"); exit != list[i].end() && !exit->is_null()) {
                ReadOptional(list[i], "exitTime", transition.exitTime, m_context, at);
                transition.hasExitTime = true;
            }
            const nlohmann::json& conditions = RequireArray(list[i], "conditions", at);
            // The path gains one part per level, for example: layers[0]: states[1]:
            // transitions[0]: conditions[2]: and then the key at fault.
            for (std::size_t c = 0; c < conditions.size(); ++c)
                transition.conditions.push_back(ReadCondition(conditions[c], fmt::format("{0}conditions[{1}]: ", at, c)));
            // Looks at the flag and not the time, so an exit time of 0 without conditions passes.
            if (transition.conditions.empty() && !transition.hasExitTime)
                throw FieldError(fmt::format("{0}a transition needs conditions or an exit time", at));
            transitions.push_back(std::move(transition));
        }
        return transitions;
    }

    AnimatorCondition ReadCondition(const nlohmann::json& document, const std::string& path)
    {
        RequireObject(document, path);
        AnimatorCondition condition;
        ReadOptional(document, "parameter", condition.parameter, m_context, path);
        const AnimatorControllerParameter* parameter = m_controller.FindParameter(condition.parameter);
        if (!parameter)
            throw FieldError(fmt::format("{0}\"parameter\": no parameter \"{1}\"", path, condition.parameter));
        std::string mode;
        ReadOptional(document, "mode", mode, m_context, path);
        condition.mode = ConditionMode(mode, path);
        // The parameter's type is checked at load, so a condition such as "equals" on a float
        // never gets into a controller read from a document.
        if (!ModeSuits(condition.mode, parameter->type))
            throw FieldError(fmt::format("{0}\"mode\": \"{1}\" does not suit the parameter \"{2}\"", path, mode,
                                         condition.parameter));
        // Read for each mode, "if" and "ifNot" included; when left out, the condition's own
        // default stays.
        ReadOptional(document, "threshold", condition.threshold, m_context, path);
        return condition;
    }

    static void CheckDestinations(const AnimatorControllerLayer& layer, const std::string& path)
    {
        // Destinations are searched in this layer alone, so a transition cannot cross layers. The
        // owner is given by name rather than index, as in: layers[0]: state "Run": "to": and the
        // reason.
        auto check = [&](const AnimatorStateTransition& transition, const std::string& owner) {
            if (!HasNamed(layer.states, transition.destination))
                throw FieldError(fmt::format("{0}{1}: \"to\": the layer has no state \"{2}\"", path, owner,
                                             transition.destination));
        };
        for (const AnimatorState& state : layer.states) {
            for (const AnimatorStateTransition& transition : state.transitions)
                check(transition, "state \"" + state.name + "\"");
        }
        for (const AnimatorStateTransition& transition : layer.anyStateTransitions)
            check(transition, "anyState");
    }

    AnimatorController& m_controller;
    DocumentContext& m_context;
};

} // namespace

RuntimeAnimatorController::RuntimeAnimatorController() : Object(std::string()) {}

RuntimeAnimatorController::~RuntimeAnimatorController() = default;

// Walks the source controller's states in layer order, but resolves each clip through this object,
// so an override controller lists its replacements. Duplicates are dropped after resolving: with
// states playing Walk and Run, and Run replaced by Walk, the result holds Walk once.
std::vector<AnimationClip*> RuntimeAnimatorController::GetAnimationClips() const
{
    std::vector<AnimationClip*> clips;
    const AnimatorController* source = GetSourceController();
    if (!source)
        return clips;
    for (const AnimatorControllerLayer& layer : source->GetLayers()) {
        for (const AnimatorState& state : layer.states) {
            AnimationClip* clip = ResolveClip(state.clip.Get());
            if (clip && std::find(clips.begin(), clips.end(), clip) == clips.end())
                clips.push_back(clip);
        }
    }
    return clips;
}

AnimatorController::AnimatorController() = default;

AnimatorController::~AnimatorController() = default;

// Throws FieldError on a bad document; the unique_ptr then destroys the half-filled controller, so
// callers get a complete one or none.
std::unique_ptr<AnimatorController> AnimatorController::FromDocument(const nlohmann::json& document,
                                                                     DocumentContext& context)
{
    auto controller = std::make_unique<AnimatorController>();
    ControllerReader(*controller, context).Read(document);
    return controller;
}

bool AnimatorController::AddParameter(std::string name, AnimatorControllerParameterType type)
{
    if (FindParameter(name)) {
        Log::Warning(fmt::format("AnimatorController '{0}': the parameter \"{1}\" exists already.", GetName(), name));
        return false;
    }
    AnimatorControllerParameter parameter;
    // The hash must be taken before the next line moves the name away.
    parameter.nameHash = NameHash(name);
    parameter.name = std::move(name);
    parameter.type = type;
    m_parameters.push_back(std::move(parameter));
    return true;
}

// The pointer leads into m_parameters, so the next AddParameter may invalidate it; use it at once
// and do not store it.
AnimatorControllerParameter* AnimatorController::FindParameter(std::string_view name)
{
    const auto found = std::find_if(m_parameters.begin(), m_parameters.end(),
                                    [name](const AnimatorControllerParameter& p) { return p.name == name; });
    return found == m_parameters.end() ? nullptr : &*found;
}

const AnimatorControllerParameter* AnimatorController::FindParameter(std::string_view name) const
{
    // Casting const away only shares the search, which modifies nothing; the result becomes const
    // again on return.
    return const_cast<AnimatorController*>(this)->FindParameter(name);
}

void AnimationClipOverride::Reflect(FieldList<AnimationClipOverride>& fields)
{
    fields.Add("original", &AnimationClipOverride::original).Add("override", &AnimationClipOverride::replacement);
}

AnimatorOverrideController::AnimatorOverrideController() = default;

AnimatorOverrideController::AnimatorOverrideController(RuntimeAnimatorController* controller)
{
    // Goes through the setter, so a base chain that is too long leaves the new controller without
    // a base.
    SetRuntimeAnimatorController(controller);
}

AnimatorOverrideController::~AnimatorOverrideController() = default;

// Follows the new base's chain before accepting it. Meeting this object, or more than MAX_CHAIN
// steps, means a loop: the error is logged and the previous base stays. Null skips the walk and
// clears the base.
void AnimatorOverrideController::SetRuntimeAnimatorController(RuntimeAnimatorController* controller)
{
    int depth = 0;
    for (const RuntimeAnimatorController* at = controller; at; ++depth) {
        const auto* override = dynamic_cast<const AnimatorOverrideController*>(at);
        // Depth 0 is the given controller itself, so 65 controllers in a row pass and a 66th is
        // refused. Passing this object as its own base fails at the first step.
        if (at == this || depth > MAX_CHAIN) {
            Log::Error(fmt::format("AnimatorOverrideController '{0}': a base that leads back to it is refused.",
                                   GetName()));
            return;
        }
        // Only override controllers have a base to follow; another kind ends the walk.
        at = override ? override->m_controller.Get() : nullptr;
    }
    m_controller = Ref<RuntimeAnimatorController>(controller);
}

const AnimatorController* AnimatorOverrideController::GetSourceController() const
{
    const RuntimeAnimatorController* at = m_controller.Get();
    // Bounded separately, because the field registered in Reflect reaches m_controller without the
    // setter's check. A chain that runs past the limit gives null, just like a missing base.
    for (int depth = 0; at && depth <= MAX_CHAIN; ++depth) {
        const auto* override = dynamic_cast<const AnimatorOverrideController*>(at);
        if (!override)
            return at->GetSourceController();
        at = override->m_controller.Get();
    }
    return nullptr;
}

// Looks at this controller's own entries only. Null means either no entry or an entry whose
// replacement is null; ResolveClip treats both as not overridden.
AnimationClip* AnimatorOverrideController::OwnReplacement(const AnimationClip* original) const
{
    for (const AnimationClipOverride& entry : m_overrides) {
        if (entry.original.Get() == original)
            return entry.replacement.Get();
    }
    return nullptr;
}

// The override nearest to this controller wins, and the lookup key stays the original clip all the
// way down. If this one maps Walk to Limp and its base maps Walk to Sneak, the result is Limp, and
// an entry for Limp in the base is not consulted.
AnimationClip* AnimatorOverrideController::ResolveClip(AnimationClip* original) const
{
    const AnimatorOverrideController* at = this;
    for (int depth = 0; depth <= MAX_CHAIN; ++depth) {
        if (AnimationClip* replacement = at->OwnReplacement(original))
            return replacement;
        const RuntimeAnimatorController* base = at->m_controller.Get();
        at = dynamic_cast<const AnimatorOverrideController*>(base);
        // The end of the override chain: a base of another kind resolves the clip its own way, and
        // without a base the original plays.
        if (!at)
            return base ? base->ResolveClip(original) : original;
    }
    return original;
}

int AnimatorOverrideController::GetOverridesCount() const { return static_cast<int>(GetOverrides().size()); }

// Gives one entry per distinct clip of the source, with a null replacement where this controller
// has none. Replacements made by an override controller further down the chain do not appear,
// though ResolveClip would use them.
std::vector<AnimationClipOverride> AnimatorOverrideController::GetOverrides() const
{
    std::vector<AnimationClipOverride> overrides;
    const AnimatorController* source = GetSourceController();
    if (!source)
        return overrides;
    for (AnimationClip* original : source->GetAnimationClips())
        overrides.push_back({Ref<AnimationClip>(original), Ref<AnimationClip>(OwnReplacement(original))});
    return overrides;
}

// Merges rather than replaces: originals not in the list keep their present replacement, a null
// replacement removes one, and entries with a null original are skipped.
void AnimatorOverrideController::ApplyOverrides(const std::vector<AnimationClipOverride>& overrides)
{
    for (const AnimationClipOverride& entry : overrides) {
        if (AnimationClip* original = entry.original.Get())
            SetClip(original, entry.replacement.Get());
    }
}

// Null can mean an unknown name or a clip without a replacement here. When two clips share a name,
// the first in the source's order is used.
AnimationClip* AnimatorOverrideController::GetClip(std::string_view originalName) const
{
    for (const AnimationClipOverride& entry : GetOverrides()) {
        if (entry.original->GetName() == originalName)
            return entry.replacement.Get();
    }
    return nullptr;
}

bool AnimatorOverrideController::SetClip(std::string_view originalName, AnimationClip* replacement)
{
    // GetOverrides returns a fresh vector, so the SetClip call below can change m_overrides
    // without disturbing this loop.
    for (const AnimationClipOverride& entry : GetOverrides()) {
        if (entry.original->GetName() == originalName) {
            SetClip(entry.original.Get(), replacement);
            return true;
        }
    }
    Log::Warning(fmt::format("AnimatorOverrideController '{0}': its controller plays no clip \"{1}\".", GetName(),
                             originalName));
    return false;
}

// Erasing before adding keeps at most one entry per original set this way, and also sweeps out
// entries whose original is null. A null replacement therefore just restores the original clip.
void AnimatorOverrideController::SetClip(AnimationClip* original, AnimationClip* replacement)
{
    std::erase_if(m_overrides, [original](const AnimationClipOverride& entry) {
        return !entry.original || entry.original.Get() == original;
    });
    if (original && replacement)
        m_overrides.push_back({Ref<AnimationClip>(original), Ref<AnimationClip>(replacement)});
}

void AnimatorOverrideController::Reflect(FieldList<AnimatorOverrideController>& fields)
{
    // Fields fill m_overrides directly and not through SetClip, so a document may hold two entries
    // for one original; OwnReplacement then uses the first.
    fields.Add("controller", &AnimatorOverrideController::m_controller)
        .Add("overrides", &AnimatorOverrideController::m_overrides);
}

} // namespace engine
