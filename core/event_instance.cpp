// The event asset's typed parameter and its registration as a data asset.
#include "core/event_instance.h"

#include "core/errors.h"

#include "engine/assets/animation_clip.h"
#include "engine/documents/type_registry.h"

#include <fmt/format.h>

#include <utility>

namespace Corvane::EventAsset {

// Gives an event parameter its value semantics and ties it and the event asset to the engine's
// field lists and type registry. All parameter fields exist side by side, and Type decides which
// one GetValue returns. Each constructor and assignment keeps AssetRef pointing at a reference
// object, and none of them touches the lifetime token of another record.
EventParam::EventParam() : AssetRef(std::make_shared<Asset::AssetReference>()) {}

EventParam::EventParam(const EventParam& other)
    : Int(other.Int), Float(other.Float), Str(other.Str), AssetRef(Asset::AssetReference::CopyOf(other.AssetRef)),
      Type(other.Type)
{
}

EventParam& EventParam::operator=(const EventParam& other)
{
    // Assigning to itself would swap the reference for a copy that lacks its counts.
    if (this != &other) {
        Int = other.Int;
        Float = other.Float;
        Str = other.Str;
        AssetRef = Asset::AssetReference::CopyOf(other.AssetRef);
        Type = other.Type;
    }
    return *this;
}

// The source is left with a new empty reference, so its AssetRef stays non-null. That allocation
// can throw, so the move is not noexcept.
EventParam::EventParam(EventParam&& other)
    : Int(other.Int), Float(other.Float), Str(std::move(other.Str)),
      AssetRef(std::exchange(other.AssetRef, std::make_shared<Asset::AssetReference>())), Type(other.Type)
{
}

EventParam& EventParam::operator=(EventParam&& other)
{
    // A string moved onto itself would have an unspecified value. The target keeps its own
    // lifetime token, so holders of it see the new contents.
    if (this != &other) {
        Int = other.Int;
        Float = other.Float;
        Str = std::move(other.Str);
        AssetRef = std::exchange(other.AssetRef, std::make_shared<Asset::AssetReference>());
        Type = other.Type;
    }
    return *this;
}

EventParam::~EventParam() = default;

EventParam::Value EventParam::GetValue() const
{
    switch (Type) {
    case ParamType::None:
        return std::monostate{};
    case ParamType::Int:
        return Int;
    case ParamType::Float:
        return Float;
    case ParamType::String:
        return Str;
    // Shares ownership of the record's own reference object; unlike copying the parameter, it
    // makes no new one.
    case ParamType::AssetRef:
        return AssetRef;
    }
    // Reached when Type holds a number without an enumerator, such as 7, which the message then
    // names.
    throw ArgumentOutOfRangeException(
        fmt::format("The parameter type {0} is not one of None, Int, Float, String, AssetRef.", static_cast<int>(Type)));
}

void EventParam::Reflect(engine::FieldList<EventParam>& fields)
{
    fields.Add("int", &EventParam::Int)
        .Add("float", &EventParam::Float)
        .Add("str", &EventParam::Str)
        .Add("assetRef", &EventParam::AssetRef)
        .Add("type", &EventParam::Type);
}

EventInstance::EventInstance() = default;
EventInstance::~EventInstance() = default;

void EventInstance::Reflect(engine::FieldList<EventInstance>& fields)
{
    fields.Add("eventName", &EventInstance::m_eventName).Add("param", &EventInstance::m_param);
}

void EventInstance::RegisterType() { engine::ScriptableObjectTypes::Register<EventInstance>("EventInstance"); }

EventInstance* EventInstance::CarriedBy(const engine::AnimationEvent& event)
{
    // Classes derived from EventInstance match too; a null pointer or an object of another class
    // gives null.
    return dynamic_cast<EventInstance*>(event.objectReferenceParameter.Get());
}

} // namespace Corvane::EventAsset
