// EventInstance: a named data asset standing for one game event, with one typed parameter (EventParam).
#pragma once

#include "asset/asset_reference.h"

#include "engine/documents/field_list.h"
#include "engine/documents/scriptable_object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

namespace engine {
struct AnimationEvent;
}

namespace Corvane::EventAsset {

// Only the field that Type selects has meaning.
class EventParam {
public:
    enum class ParamType : std::uint8_t { None = 0, Int = 1, Float = 2, String = 3, AssetRef = 4 };
    // The parameter as one value: nothing, an integer, a float, a string or the asset reference itself.
    using Value = std::variant<std::monostate, std::int32_t, float, std::string, std::shared_ptr<Asset::AssetReference>>;

    EventParam();
    // A copy names the same asset but holds no count of the original's.
    EventParam(const EventParam& other);
    EventParam& operator=(const EventParam& other);
    EventParam(EventParam&& other);
    EventParam& operator=(EventParam&& other);
    ~EventParam();

    std::int32_t Int = 0;
    float Float = 0.0f;
    std::string Str;
    // Never null: an empty reference when none is set.
    std::shared_ptr<Asset::AssetReference> AssetRef;
    ParamType Type = ParamType::None;

    // Throws ArgumentOutOfRangeException for a Type outside 0..4 (a damaged asset).
    Value GetValue() const;

    // "int", "float", "str", "assetRef", "type".
    static void Reflect(engine::FieldList<EventParam>& fields);

    // Expires when this record goes (with its owner): Lua holds an owner's record by reference. Each record has its
    // own; copies and moves never take another's.
    std::weak_ptr<const void> LifetimeToken() const { return m_lifetime; }

private:
    std::shared_ptr<const char> m_lifetime = std::make_shared<const char>();
};

// Documents: {"type": "EventInstance", "eventName": ..., "param": {...}}. Run-time kinds of event (a trigger's, say)
// derive from it.
class EventInstance : public engine::ScriptableObject {
public:
    EventInstance();
    ~EventInstance() override;

    const std::string& EventName() const { return m_eventName; }
    void SetEventName(std::string name) { m_eventName = std::move(name); }
    EventParam& Param() { return m_param; }
    const EventParam& Param() const { return m_param; }
    void SetParam(EventParam param) { m_param = std::move(param); }
    EventParam::Value Value() const { return m_param.GetValue(); }

    // "eventName", "param". Registered as "EventInstance".
    static void Reflect(engine::FieldList<EventInstance>& fields);
    // Registers the class with the engine's data-asset types; repeated calls do nothing.
    static void RegisterType();
    // The event asset an animation event carries as its object parameter; null when it carries none (or another
    // kind of object, or one destroyed since).
    static EventInstance* CarriedBy(const engine::AnimationEvent& event);

private:
    std::string m_eventName;
    EventParam m_param;
};

} // namespace Corvane::EventAsset
