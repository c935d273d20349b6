// Table and function handles: identity, indexing as Lua does, protected calls, release after the state is gone.
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>

#include "tests/lua_interop/interop_test_support.h"

namespace {

using interop::Function;
using interop::Table;
using interop::Value;
using interop::testing::LuaTest;

using HandleTest = LuaTest;

TEST_F(HandleTest, HandlesCompareByIdentity)
{
    Run("a = {}; b = {}; f = function() end");
    Table a1 = lua.Get<Table>("a");
    Table a2 = lua.Get<Table>("a");
    Table b = lua.Get<Table>("b");
    EXPECT_EQ(a1, a2);
    EXPECT_NE(a1, b);
    Table copy = a1;
    EXPECT_EQ(copy, a2);
    std::unordered_set<Table> set{a1, a2, b};
    EXPECT_EQ(set.size(), 2u);
    EXPECT_EQ(lua.Get<Function>("f"), lua.Get<Function>("f"));
    EXPECT_EQ(lua.Get("a"), lua.Get("a"));
    EXPECT_NE(lua.Get("a"), lua.Get("b"));
}

TEST_F(HandleTest, ValuesCompareAsRawEqualityDoes)
{
    EXPECT_EQ(Eval("1"), Eval("1.0"));
    EXPECT_EQ(std::hash<Value>{}(Eval("1")), std::hash<Value>{}(Eval("1.0")));
    EXPECT_EQ(Eval("'ab'"), Eval("'a' .. 'b'"));
    EXPECT_NE(Eval("'1'"), Eval("1"));
    EXPECT_EQ(Eval("nil"), Eval("nil"));
    EXPECT_NE(Eval("false"), Eval("nil"));
}

TEST_F(HandleTest, AHandleKeepsItsValueAliveUntilReleased)
{
    Run("weak = setmetatable({}, {__mode = 'v'}); weak[1] = {}");
    Table held = Eval<Table>("weak[1]");
    lua.CollectGarbage();
    EXPECT_FALSE(Eval<Value>("weak[1]").IsNil());
    held.Reset();
    EXPECT_TRUE(held.IsNull());
    lua.CollectGarbage();
    EXPECT_TRUE(Eval<Value>("weak[1]").IsNil());
}

TEST_F(HandleTest, ReleasesFromOtherThreadsWaitForTheTick)
{
    Run("weak = setmetatable({}, {__mode = 'v'}); weak[1] = {}");
    auto held = std::make_unique<Table>(Eval<Table>("weak[1]"));
    std::thread([&] { held.reset(); }).join();
    lua.CollectGarbage();
    EXPECT_FALSE(Eval<Value>("weak[1]").IsNil());
    lua.Tick();
    lua.CollectGarbage();
    EXPECT_TRUE(Eval<Value>("weak[1]").IsNil());
}

TEST(HandleAfterClose, ReleasingAfterTheStateIsGoneIsHarmless)
{
    auto state = std::make_unique<interop::State>();
    Table table = state->NewTable();
    Function function = state->Load("return 1", "=f");
    auto elsewhere = std::make_unique<Table>(table);
    state.reset();
    EXPECT_FALSE(table.IsAlive());
    EXPECT_THROW(function.Call(), interop::LuaError);
    EXPECT_THROW(table.Get("x"), interop::LuaError);
    std::thread([&] { elsewhere.reset(); }).join();
    Table copy = table; // copying a dead handle gives a dead handle
    EXPECT_FALSE(copy.IsAlive());
}

TEST_F(HandleTest, TablesIndexAsLuaDoes)
{
    Run(R"(
        plain = {x = 1, [2] = 'two'}
        proxied = setmetatable({}, {__index = function(_, k) return k .. '!' end,
                                    __newindex = function(t, k, v) rawset(t, k, v * 10) end,
                                    __len = function() return 42 end})
        failing = setmetatable({}, {__index = function() error('no such key') end})
    )");
    Table plain = lua.Get<Table>("plain");
    EXPECT_EQ(plain.Get<int>("x"), 1);
    EXPECT_EQ(plain.Get<std::string>(2), "two");
    EXPECT_TRUE(plain.Get("missing").IsNil());
    Table proxied = lua.Get<Table>("proxied");
    EXPECT_EQ(proxied.Get<std::string>("k"), "k!");
    EXPECT_EQ(proxied.RawGet<Value>("k").IsNil(), true);
    proxied.Set("n", 2);
    EXPECT_EQ(proxied.RawGet<int>("n"), 20);
    EXPECT_EQ(proxied.Length(), 42);
    EXPECT_THAT([&] { lua.Get<Table>("failing").Get("x"); }, ::testing::ThrowsMessage<interop::LuaError>(::testing::HasSubstr("no such key")));
    EXPECT_THROW(plain.Set(Value(), 1), interop::LuaError); // a nil key is Lua's error, caught
}

TEST_F(HandleTest, DottedPathsGetAndSet)
{
    lua.Set("a.b.c", 5);
    EXPECT_EQ(Eval<int>("a.b.c"), 5);
    EXPECT_EQ(lua.Get<int>("a.b.c"), 5);
    EXPECT_TRUE(lua.Get("a.x.y").IsNil());
    EXPECT_TRUE(lua.Get("nothing.here").IsNil());
    Table a = lua.Get<Table>("a");
    EXPECT_EQ(a.GetPath<int>("b.c"), 5);
    a.SetPath("b.d", "text");
    EXPECT_EQ(Eval<std::string>("a.b.d"), "text");
    std::string owned = "a.b.c";
    EXPECT_EQ(lua.Get<int>(owned), 5);
    EXPECT_EQ(lua.Get<int>(std::string_view("a.b.cd").substr(0, 5)), 5); // not terminated where it ends
    Run("a.b.n = 1");
    EXPECT_THROW(lua.Set("a.b.n.deeper", 1), interop::LuaError); // indexing a number
}

// Every spelling of a path reaches the same field: a literal, an owned string and a view that is not
// terminated where it ends, for short and long paths, empty steps, a step holding a NUL and a table with a
// metatable on the way. Two rounds: the second meets what the first left in Lua's string cache.
TEST_F(HandleTest, EverySpellingOfAPathReachesTheSameField)
{
    Run("a = {b = {}}; proxy = setmetatable({}, {__index = function(_, k) return rawget(_G, k) end})");
    const std::string longStep(200, 'x');
    struct Case {
        std::string path;
        std::string field; // the same field in Lua
    };
    const Case cases[] = {
        {"single", "single"},
        {"a.b.c", "a.b.c"},
        {"a..b", "a[''].b"},
        {".lead", "_G[''].lead"},
        {"trail.", "trail"},
        {longStep + ".y.z", "_G['" + longStep + "'].y.z"},
        {std::string("nul\0step", 8) + ".z", "_G['nul\\0step'].z"},
        {"proxy.a.b.d", "a.b.d"},
    };
    int value = 0;
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.field);
            std::string padded = c.path + ".tail";
            std::string_view view = std::string_view(padded).substr(0, c.path.size());
            lua.Set(c.path, ++value);
            EXPECT_EQ(Eval<int>(c.field), value);
            EXPECT_EQ(lua.Get<int>(view), value);
            lua.Globals().SetPath(view, ++value);
            EXPECT_EQ(lua.Globals().GetPath<int>(c.path), value);
            if (c.path.find('\0') == std::string::npos) {
                lua.Set(c.path.c_str(), ++value);
                EXPECT_EQ(lua.Get<int>(c.path.c_str()), value);
                EXPECT_EQ(Eval<int>(c.field), value);
            }
        }
    }
    EXPECT_EQ(lua.Get<Table>(""), lua.Globals()); // no step: the table itself
}

// Paths are kept as Lua strings under the address of their text: a text changed in place is read as it now is,
// and a path of more steps than are kept, or more texts than the cache holds, reads the same.
TEST_F(HandleTest, APathIsReadAsItsTextNowIs)
{
    Run("alpha = {x = 1, y = {z = 3}}; bravo = {x = 2}; abxcd = 4; ab = {cd = 5}; a = {b = {c = {d = {e = {f = {g = {h = {i = 6}}}}}}}}");
    std::string path = "alpha.x";
    EXPECT_EQ(lua.Get<int>(path), 1);
    path.replace(0, 5, "bravo");
    EXPECT_EQ(lua.Get<int>(path), 2);
    std::string steps = "ab.cd";
    EXPECT_EQ(lua.Get<int>(steps), 5);
    steps[2] = 'x';
    EXPECT_EQ(lua.Get<int>(steps), 4);
    EXPECT_EQ(lua.Get<int>("a.b.c.d.e.f.g.h.i"), 6);
    for (int i = 0; i < 200; ++i) {
        std::string text = i % 2 ? "alpha.y.z" : "alpha.x";
        text.reserve(16 + i);
        EXPECT_EQ(lua.Get<int>(text), i % 2 ? 3 : 1);
    }
}

// A key that is there is read raw; a missing one on a table with a metatable runs its __index protected.
TEST_F(HandleTest, GlobalsWithAFailingIndexAreReadSafely)
{
    Run("present = 1; setmetatable(_G, {__index = function(_, k) error('no global ' .. k) end, "
        "__newindex = function(_, k) error('cannot define ' .. k) end})");
    EXPECT_EQ(lua.Get<int>("present"), 1);
    lua.Set("present", 2);
    EXPECT_EQ(lua.Get<int>("present"), 2);
    EXPECT_THAT([&] { lua.Get("missing"); }, ::testing::ThrowsMessage<interop::LuaError>(::testing::HasSubstr("no global missing")));
    EXPECT_THAT([&] { lua.Set("missing", 1); }, ::testing::ThrowsMessage<interop::LuaError>(::testing::HasSubstr("cannot define missing")));
    EXPECT_THAT([&] { lua.Globals().Get("missing"); }, ::testing::ThrowsMessage<interop::LuaError>(::testing::HasSubstr("no global missing")));
}

// A path of empty steps takes a step per character: the stack must have room for every one of them.
TEST_F(HandleTest, APathOfEmptyStepsStaysWithinTheStack)
{
    Run("_G[''] = _G; leaf = 7");
    const std::string path = std::string(200000, '.') + "leaf";
    EXPECT_EQ(lua.Get<int>(path), 7);
    EXPECT_EQ(lua.Globals().GetPath<int>(path), 7);
    lua.Set(path, 8);
    EXPECT_EQ(Eval<int>("leaf"), 8);
}

TEST_F(HandleTest, ForEachVisitsEveryPair)
{
    Table t = Eval<Table>("{10, 20, 30, x = 'y'}");
    int sum = 0;
    int count = 0;
    t.ForEach<Value, Value>([&](const Value& key, const Value& value) {
        ++count;
        if (key.IsInteger())
            sum += value.As<int>();
    });
    EXPECT_EQ(count, 4);
    EXPECT_EQ(sum, 60);
    int visited = 0;
    t.ForEach<Value, Value>([&](const Value&, const Value&) { return ++visited < 2; });
    EXPECT_EQ(visited, 2);
    Table created = t.CreateTable("child");
    created.Set(1, true);
    EXPECT_TRUE(t.Get<Table>("child").Get<bool>(1));
}

// Removing the visited key and growing the table leaves next nothing to go on from: a Lua error, on the host side
// and inside a host function called from Lua, never a longjmp through the traversal.
TEST_F(HandleTest, ATraversalBrokenByItsCallbackIsAnError)
{
    auto breakTraversal = [](const Table& t) {
        t.ForEach<Value, Value>([&](const Value& key, const Value&) {
            t.Set(key, Value());
            for (int i = 0; i < 64; ++i)
                t.Set(i + 1, i);
        });
    };
    EXPECT_THAT([&] { breakTraversal(Eval<Table>("{a = 1}")); },
                ::testing::ThrowsMessage<interop::LuaError>(::testing::HasSubstr("invalid key to 'next'")));
    interop::Namespace(lua, "T").Function("Break", breakTraversal);
    Run("ok, message = pcall(T.Break, {a = 1})");
    EXPECT_FALSE(lua.Get<bool>("ok"));
    EXPECT_THAT(lua.Get<std::string>("message"), ::testing::HasSubstr("invalid key to 'next'"));
}

TEST_F(HandleTest, FunctionsAreCalledProtected)
{
    Function add = Eval<Function>("function(a, b) return a + b, a * b end");
    EXPECT_EQ(add.Call<int>(2, 3), 5);
    auto [sum, product] = add.CallMulti<int, int>(2, 3);
    EXPECT_EQ(sum, 5);
    EXPECT_EQ(product, 6);
    std::vector<Value> all = add.CallMulti(4, 5);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].As<int>(), 20);
    EXPECT_THAT([&] { add.Call(1, lua.NewTable()); }, ::testing::ThrowsMessage<interop::LuaError>(::testing::HasSubstr("attempt to perform arithmetic")));
    EXPECT_THROW(add.Call<std::string>(1, 2), interop::TypeError);
    EXPECT_THROW(Function().Call(), interop::LuaError);
    Function passThrough = Eval<Function>("function(...) return ... end");
    EXPECT_EQ(passThrough.Call<Table>(lua.Get<Table>("_G")), lua.Globals());
    EXPECT_TRUE(passThrough.Call<Value>(std::optional<std::string>()).IsNil());
}

} // namespace
