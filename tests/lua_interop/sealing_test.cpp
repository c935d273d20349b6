// What Lua code, the debug library included, cannot turn against the host: the layer's metatables, finalizers
// and upvalues.
#include <memory>
#include <string>

#include "tests/lua_interop/interop_test_support.h"

namespace {

struct Gauge {
    int Add(int n) { return value += n; }
    int value = 1;
    interop::Event<> changed;
};

// A value copied into Lua whose destructor frees memory: a finalizer run too early would leave C++ a dangling one.
struct Label {
    std::string text;
};

// An object Lua owns through a shared pointer.
struct Owned {
    std::string text = "owned text that lives on the heap";
};

void Register(interop::State& lua)
{
    interop::Class<Gauge>(lua, "Test.Gauge")
        .Method("Add", &Gauge::Add)
        .Property("value", &Gauge::value)
        .Event("Changed", &Gauge::changed)
        .StaticProperty("Count", [] { return 3; });
    interop::ValueClass<Label>(lua, "Test.Label").Factory([](const std::string& text) { return Label{text}; });
    interop::Class<Owned>(lua, "Test.Owned")
        .Constructor<>()
        .Method("Text", [](Owned& owned, const interop::Function& f) {
            f.Call();
            return owned.text;
        });
    interop::Namespace(lua, "Test")
        .Function("Read", [](const Label& label, const interop::Function& f) {
            f.Call();
            return label.text;
        })
        .Function("Twice", [](int n) { return 2 * n; })
        .Function("Either", [](int n) { return n; })
        .Function("Either", [](const std::string& text) { return static_cast<int>(text.size()); });
}

class SealingTest : public interop::testing::LuaTest {
protected:
    SealingTest()
    {
        Register(lua);
        lua.Set("gauge", &gauge);
    }

    Gauge gauge;
};

TEST_F(SealingTest, GetmetatableGivesANameAndSetmetatableFails)
{
    struct Case {
        const char* value;
        const char* name;
    } cases[] = {
        {"gauge", "Test.Gauge"},
        {"Test.Gauge", "Test.Gauge"},
        {"gauge.Changed", "event"},
        {"Test.Label('x')", "Test.Label"},
        {"select(2, debug.getupvalue(gauge.Add, 1))", "host function"},
        {"select(2, debug.getupvalue(debug.getmetatable(gauge).__index, 1)).value", "member"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Eval<std::string>(std::string("getmetatable(") + c.value + ")"), c.name) << c.value;
    EXPECT_THAT(ErrorOf("setmetatable(Test.Gauge, nil)"), ::testing::HasSubstr("cannot change a protected metatable"));
}

// debug.getmetatable reaches every __gc: called from Lua, it leaves the object to the collector, also while a host
// function is using it.
TEST_F(SealingTest, FinalizersCalledFromLuaLeaveTheirObjectAlone)
{
    Run(R"(
        local function finalize(o) debug.getmetatable(o).__gc(o) end
        label = Test.Label('a label long enough for the heap')
        read = Test.Read(label, function() finalize(label) end)
        owned = Test.Owned()
        text = owned:Text(function() finalize(owned) end)
        local member = select(2, debug.getupvalue(debug.getmetatable(gauge).__index, 1)).value
        finalize(member)
        local box = select(2, debug.getupvalue(gauge.Add, 1))
        finalize(box)
        finalize(gauge)
    )");
    EXPECT_EQ(lua.Get<std::string>("read"), "a label long enough for the heap");
    EXPECT_EQ(lua.Get<std::string>("text"), "owned text that lives on the heap");
    EXPECT_EQ(Eval<std::string>("owned:Text(function() end)"), "owned text that lives on the heap");
    EXPECT_EQ(Eval<int>("gauge.value"), 1);
    EXPECT_EQ(Eval<int>("gauge:Add(2)"), 3);
}

// Each case runs in a state of its own: what it does to an upvalue stays in the functions of that state.
TEST(SealingUpvalues, AReplacedUpvalueIsALuaError)
{
    const std::string light = "local light for k in pairs(debug.getregistry()) do "
                              "if type(k) == 'userdata' then light = k end end ";
    // Every light userdata Lua can find (the registry's keys, class records among them) as a class upvalue: each
    // either names a class or is refused.
    const std::string everyLight = "for k in pairs(debug.getregistry()) do if type(k) == 'userdata' then "
                                   "debug.setupvalue(mt.__index, 2, k) debug.setupvalue(mt.__newindex, 2, k) "
                                   "debug.setupvalue(ct.__index, 1, k) debug.setupvalue(ct.__newindex, 1, k) "
                                   "pcall(function() return gauge.missing end) pcall(function() gauge.missing = 1 end) "
                                   "pcall(function() return Test.Gauge.missing end) "
                                   "pcall(function() Test.Gauge.Count = 1 end) end end";
    const std::string instance = "local mt = debug.getmetatable(gauge) ";
    const std::string statics = "local ct = debug.getmetatable(Test.Gauge) ";
    struct Case {
        std::string code;
        std::string error; // empty: runs without one
    } cases[] = {
        {"debug.setupvalue(gauge.Add, 1, 42) gauge:Add(1)", "upvalue was replaced"},
        {"debug.setupvalue(gauge.Add, 1, io.stdout) gauge:Add(1)", "upvalue was replaced"},
        {light + "debug.setupvalue(gauge.Add, 1, light) gauge:Add(1)", "upvalue was replaced"},
        {"debug.setupvalue(gauge.Add, 1, select(2, debug.getupvalue(debug.getmetatable(gauge).__index, 1)).value) gauge:Add(1)",
         "upvalue was replaced"},
        // A lambda without captures never reads its upvalue; once it has overloads, it does.
        {"debug.setupvalue(Test.Twice, 1, 42) assert(Test.Twice(2) == 4)", ""},
        {"debug.setupvalue(Test.Either, 1, 42) Test.Either(1)", "upvalue was replaced"},
        {instance + "debug.setupvalue(mt.__index, 1, 42) return gauge.value", "upvalue was replaced"},
        {instance + "debug.setupvalue(mt.__index, 1, {value = io.stdout}) assert(gauge.value == io.stdout)", ""},
        {instance + "debug.setupvalue(mt.__newindex, 1, {value = io.stdout}) gauge.value = 1", "has no property 'value'"},
        {instance + "debug.setupvalue(mt.__index, 2, {}) return gauge.missing", "upvalue was replaced"},
        {instance + "debug.setupvalue(mt.__newindex, 2, 'x') gauge.missing = 1", "upvalue was replaced"},
        {statics + "debug.setupvalue(ct.__index, 1, io.stdout) return Test.Gauge.Count", "upvalue was replaced"},
        {statics + "debug.setupvalue(ct.__newindex, 1, 1.5) Test.Gauge.Count = 1", "upvalue was replaced"},
        {instance + statics + everyLight, ""},
        {statics + "ct.__newindex(5, 'x', 1)", "table expected, got number"},
        {"Test.Gauge[0/0] = 1", "index is nil or NaN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        interop::State lua;
        Register(lua);
        Gauge gauge;
        lua.Set("gauge", &gauge);
        try {
            lua.DoString(c.code);
            EXPECT_EQ(c.error, "");
        } catch (const interop::LuaError& e) {
            EXPECT_THAT(e.Message(), ::testing::HasSubstr(c.error));
            EXPECT_NE(c.error, "");
        }
    }
}

} // namespace
