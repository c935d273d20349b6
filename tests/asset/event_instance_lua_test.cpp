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

class EventInstanceLuaTest : public AssetWorld {
protected:
    EventInstanceLuaTest() { Corvane::RegisterHostTypes(lua); }

    template <class T>
    T Eval(std::string_view code) const
    {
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
    event.Param().Int = 7;
    event.Param().Float = 2.5f;
    event.Param().Str = "text";
    event.Param().AssetRef = std::make_shared<Corvane::Asset::AssetReference>("beef");
    lua.Set("event", &event);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.check);
        event.Param().Type = c.type;
        EXPECT_TRUE(Eval<bool>(c.check));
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
    EXPECT_EQ(std::get<std::string>(event.Value()), "done");
    EXPECT_EQ(Eval<std::string>("return event.Value"), "done");
}

TEST_F(EventInstanceLuaTest, ADamagedTypeRaisesALuaError)
{
    EventInstance event;
    event.Param().Type = static_cast<Type>(9);
    lua.Set("event", &event);

    const std::string message =
        Eval<std::string>("local ok, message = pcall(function() return event.Value end); return tostring(message)");
    EXPECT_THAT(message, ::testing::HasSubstr("parameter type 9"));
}

} // namespace
} // namespace CorvaneTest
