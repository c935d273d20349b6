// The event asset as the Lua program sees it: name and parameter read and written, the value by its type.
#include "tests/asset/asset_test_support.h"

#include "core/event_instance.h"

#include "core/start_up/host_types.h"

#include "lua_interop/interop.h"

#include <gmock/gmock.h>

namespace CorvaneTest {
namespace {

using Corvane::EventAsset::EventInstance;
using Type = Corvane::EventAsset::EventParam::ParamType;

// Checks the Lua binding of events from both sides: values set in C++ are read by short scripts,
// and values written by scripts are read back in C++. Each test publishes a plain pointer to its
// event as a Lua global, so scripts work on the C++ object itself and do not keep it alive. The
// parameter's Type selects which field Value yields, while the other fields keep their contents.
class EventInstanceLuaTest : public AssetWorld {
protected:
    // Done before any test body, since the scripts use the Corvane types by name.
    EventInstanceLuaTest() { Corvane::RegisterHostTypes(lua); }

    template <class T>
    T Eval(std::string_view code) const
    {
        // The script has to return a value: the first result is taken without a check for an empty
        // list.
        return lua.DoString(code, "test").front().As<T>();
    }

    interop::State lua;
};

TEST_F(EventInstanceLuaTest, TheValueIsTheSelectedFieldOrNil)
{
    struct Case {
        Type type;
        const char* check; // Lua, true when Value is right
    };
    const std::vector<Case> cases = {
        {Type::None, "return event.Value == nil"},
        {Type::Int, "return math.type(event.Value) == 'integer' and event.Value == 7"},
        {Type::Float, "return math.type(event.Value) == 'float' and event.Value == 2.5"},
        {Type::String, "return event.Value == 'text'"},
        {Type::AssetRef, "return event.Value.AssetGUID == 'beef' and event.Param.AssetRef.AssetGUID == 'beef'"},
    };
    EventInstance event;
    // All fields are filled and only Type changes between cases, so a Value taken from the wrong
    // field shows up, and None must give nil despite the data.
    event.Param().Int = 7;
    event.Param().Float = 2.5f;
    event.Param().Str = "text";
    event.Param().AssetRef = std::make_shared<Corvane::Asset::AssetReference>("beef");
    lua.Set("event", &event);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.check);
        event.Param().Type = c.type;
        EXPECT_TRUE(Eval<bool>(c.check));
        // The enumeration reaches Lua as its plain integer value.
        EXPECT_EQ(Eval<int>("return event.Param.Type"), static_cast<int>(c.type));
    }
}

TEST_F(EventInstanceLuaTest, NameAndParameterAreWrittenFromLua)
{
    EventInstance event;
    lua.Set("event", &event);

    lua.DoString("event.EventName = 'Finish'\n"
                 "local param = Corvane.EventAsset.EventParam()\n"
                 "param.Type = Corvane.EventAsset.EventParam.ParamType.String\n"
                 "param.Str = 'done'\n"
                 "event.Param = param",
                 "write");

    EXPECT_EQ(event.EventName(), "Finish");
    EXPECT_EQ(event.Param().Type, Type::String);
    // std::get throws if the variant holds another alternative, so this checks the type as well as
    // the text.
    EXPECT_EQ(std::get<std::string>(event.Value()), "done");
    EXPECT_EQ(Eval<std::string>("return event.Value"), "done");
}

// Param is the event's own record: written through in place, the same userdata and the same reference on every read.
TEST_F(EventInstanceLuaTest, TheParameterIsTheEventsOwnRecord)
{
    EventInstance event;
    event.Param().AssetRef = std::make_shared<Corvane::Asset::AssetReference>("beef");
    lua.Set("event", &event);

    // If Param returned a copy, the chained write to Int would be lost. rawequal skips any __eq
    // metamethod and so proves identity, not just equal contents. The global value is read while
    // Type is still Int, before the switch to AssetRef.
    lua.DoString("event.Param.Int = 42\n"
                 "event.Param.Type = Corvane.EventAsset.EventParam.ParamType.Int\n"
                 "sameParam = rawequal(event.Param, event.Param)\n"
                 "value = event.Value\n"
                 "sameRef = rawequal(event.Param.AssetRef, event.Param.AssetRef)\n"
                 "event.Param.Type = Corvane.EventAsset.EventParam.ParamType.AssetRef\n"
                 "sameRef = sameRef and rawequal(event.Value, event.Param.AssetRef)",
                 "write through");

    EXPECT_EQ(event.Param().Int, 42);
    EXPECT_EQ(lua.Get<int>("value"), 42);
    EXPECT_TRUE(lua.Get<bool>("sameParam"));
    EXPECT_TRUE(lua.Get<bool>("sameRef"));
}

TEST_F(EventInstanceLuaTest, AParameterKeptAfterItsEventIsGoneRaisesALuaError)
{
    // On the heap, so that the event can be destroyed while Lua still holds its parameter.
    auto event = std::make_unique<EventInstance>();
    lua.Set("event", event.get());
    lua.DoString("param = event.Param", "keep");
    event.reset();

    // pcall turns the error into text. Without an error, message would be the number read from
    // Int, and the check below would fail.
    const std::string message =
        Eval<std::string>("local ok, message = pcall(function() return param.Int end); return tostring(message)");
    EXPECT_THAT(message, ::testing::HasSubstr("attempt to use a destroyed Corvane.EventAsset.EventParam"));
}

TEST_F(EventInstanceLuaTest, ADamagedTypeRaisesALuaError)
{
    EventInstance event;
    // The cast forces a number that selects no field. Value has to raise an error for it, so that
    // nil keeps its one meaning, None.
    event.Param().Type = static_cast<Type>(9);
    lua.Set("event", &event);

    const std::string message =
        Eval<std::string>("local ok, message = pcall(function() return event.Value end); return tostring(message)");
    EXPECT_THAT(message, ::testing::HasSubstr("parameter type 9"));
}

} // namespace
} // namespace CorvaneTest
