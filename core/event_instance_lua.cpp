// Lua registration of the event asset and its typed parameter.
#include "core/event_instance.h"

#include "engine_lua/engine_lifetime.h"

#include "lua_interop/interop.h"

// An owner's record is held by reference: the userdata reads as destroyed once the record is gone.
template <>
struct interop::Lifetime<Corvane::EventAsset::EventParam> {
    // Opens event assets and their parameters to Lua, with a parameter inside an event edited in
    // place. The token returned here belongs to the record itself and expires when the record is
    // destroyed, which is how Lua learns that its reference is no longer usable. Replacing an
    // event's parameter assigns into the same record, so its token survives and references taken
    // earlier show the new contents.
    static std::weak_ptr<const void> Token(const Corvane::EventAsset::EventParam& param) { return param.LifetimeToken(); }
};

namespace Corvane {

void RegisterEventInstance(interop::State& lua)
{
    using EventAsset::EventInstance;
    using EventAsset::EventParam;
    using Type = EventParam::ParamType;

    // The fields are bound directly and writing one does not change Type. On a new parameter,
    // setting Int to 42 leaves Value at nil until Type is set to ParamType.Int. Value has a getter
    // only and calls GetValue on each read, so it follows the current Type.
    interop::Class<EventParam>(lua, "Corvane.EventAsset.EventParam", "the typed parameter of an event asset")
        .Constructor<>("Corvane.EventAsset.EventParam(): a parameter of type None, with an empty AssetRef")
        .Enum("ParamType",
              {{"None", Type::None}, {"Int", Type::Int}, {"Float", Type::Float}, {"String", Type::String},
               {"AssetRef", Type::AssetRef}},
              "Corvane.EventAsset.EventParam.ParamType.Int: which field of a parameter is meant")
        .Property("Int", &EventParam::Int, "param.Int: the value of type Int, a 32-bit integer")
        .Property("Float", &EventParam::Float, "param.Float: the value of type Float")
        .Property("Str", &EventParam::Str, "param.Str: the value of type String")
        .Property("AssetRef", &EventParam::AssetRef,
                  "param.AssetRef: the value of type AssetRef, a Corvane.Asset.AssetReference; a copy names the same "
                  "asset but holds none of its counts")
        .Property("Type", &EventParam::Type, "param.Type: which field is meant, one of ParamType")
        .Property("Value", &EventParam::GetValue,
                  "param.Value: the field that Type selects, nil for None; a Type outside ParamType raises \"The "
                  "parameter type N is not one of None, Int, Float, String, AssetRef.\"");

    // Param is overloaded on const, so a lambda picks the mutable form; its explicit reference
    // return type is essential, as a deduced one would return a copy and edits such as
    // event.Param.Int = 42 would be lost. The setter takes its parameter by value and moves that
    // into the event. No constructor is bound for this class.
    interop::Class<EventInstance, engine::Object>(lua, "Corvane.EventAsset.EventInstance",
                                                  "an event asset: a name and one typed parameter")
        .Property("EventName", &EventInstance::EventName, &EventInstance::SetEventName,
                  "event.EventName: the name of the game event it stands for")
        .Property("Param", [](EventInstance& event) -> EventParam& { return event.Param(); }, &EventInstance::SetParam,
                  "event.Param: the event's own Corvane.EventAsset.EventParam (event.Param.Int = 42 changes the "
                  "event); assigning a parameter copies it in")
        .Property("Value", &EventInstance::Value,
                  "event.Value (read-only): its parameter's Value (nil for None); raises for a damaged Type as "
                  "Param.Value does");
}

} // namespace Corvane
