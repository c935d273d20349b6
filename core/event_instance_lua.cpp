// Lua registration of the event asset and its typed parameter.
#include "core/event_instance.h"

#include "engine_lua/engine_lifetime.h"

#include "lua_interop/interop.h"

#include <type_traits>
#include <variant>

// The parameter's value reaches Lua as nil, an integer, a number, a string or the asset reference itself.
template <>
struct interop::Stack<Corvane::EventAsset::EventParam::Value> {
    static void Push(lua_State* L, const Corvane::EventAsset::EventParam::Value& value)
    {
        std::visit(
            [L](const auto& alternative) {
                using Alternative = std::remove_cvref_t<decltype(alternative)>;
                if constexpr (std::is_same_v<Alternative, std::monostate>)
                    lua_pushnil(L);
                else
                    Stack<Alternative>::Push(L, alternative);
            },
            value);
    }
};

// An owner's record is held by reference: the userdata reads as destroyed once the record is gone.
template <>
struct interop::Lifetime<Corvane::EventAsset::EventParam> {
    static std::weak_ptr<const void> Token(const Corvane::EventAsset::EventParam& param) { return param.LifetimeToken(); }
};

namespace Corvane {

void RegisterEventInstance(interop::State& lua)
{
    using EventAsset::EventInstance;
    using EventAsset::EventParam;
    using Type = EventParam::ParamType;

    interop::Class<EventParam>(lua, "Corvane.EventAsset.EventParam", "the typed parameter of an event asset")
        .Constructor<>("Corvane.EventAsset.EventParam(): of type None")
        .Enum("ParamType",
              {{"None", Type::None}, {"Int", Type::Int}, {"Float", Type::Float}, {"String", Type::String},
               {"AssetRef", Type::AssetRef}},
              "Corvane.EventAsset.EventParam.ParamType.Int")
        .Property("Int", &EventParam::Int, "param.Int")
        .Property("Float", &EventParam::Float, "param.Float")
        .Property("Str", &EventParam::Str, "param.Str")
        .Property("AssetRef", &EventParam::AssetRef, "param.AssetRef: an asset reference")
        .Property("Type", &EventParam::Type, "param.Type: which field is meant (ParamType)")
        .Property("Value", &EventParam::GetValue,
                  "param.Value (read-only): the field that Type selects; nil for None; an error for a damaged Type");

    interop::Class<EventInstance, engine::Object>(lua, "Corvane.EventAsset.EventInstance",
                                                  "an event asset: a name and one typed parameter")
        .Property("EventName", &EventInstance::EventName, &EventInstance::SetEventName, "event.EventName")
        .Property("Param", [](EventInstance& event) -> EventParam& { return event.Param(); }, &EventInstance::SetParam,
                  "event.Param: the event's own parameter (event.Param.Int = 42 changes the event); assigning a "
                  "parameter copies it in")
        .Property("Value", &EventInstance::Value, "event.Value (read-only): the parameter's value");
}

} // namespace Corvane
