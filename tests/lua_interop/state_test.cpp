// The state: module searchers, chunks, environments and the built-in modules.
#include "tests/lua_interop/interop_test_support.h"
#include "tests/support/temp_folder.h"

#include <map>

namespace {

using interop::Bytes;
using interop::testing::LuaTest;

Bytes ToBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// The fixture installs one host loader that answers from `modules` and notes each name it is asked
// for in `asked`, so a test can tell whether a require got as far as the host at all.
class StateTest : public LuaTest {
protected:
    StateTest()
    {
        // Returning nullopt means "not mine" and lets the search go on. The lambda captures
        // `this`, so it reads `modules` at the time of the require, and tests can fill the map
        // after the constructor has run.
        lua.AddLoader([this](std::string& name) -> std::optional<Bytes> {
            asked.push_back(name);
            auto found = modules.find(name);
            if (found == modules.end())
                return std::nullopt;
            name = found->first + ".lua"; // the loader may rename: the chunk name follows
            return ToBytes(found->second);
        });
    }

    std::map<std::string, std::string> modules;
    std::vector<std::string> asked;
};

TEST_F(StateTest, SearchersArePreloadBuiltinsAndHostLoadersOnly)
{
    EXPECT_EQ(Eval<int>("#package.searchers"), 3);
    Run("package.preload.pre = function() return 'preloaded' end");
    // The same name is offered by package.preload and by the loader, so the empty `asked` shows
    // that preload wins without the loader being consulted.
    modules["pre"] = "return 'from loader'";
    EXPECT_EQ(Eval<std::string>("require 'pre'"), "preloaded");
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(Eval<bool>("require('host') == require('host')"));
}

TEST_F(StateTest, LoadersGiveModulesUnderTheNameTheyHandBack)
{
    // The chunk reports its own source and its first argument. The argument stays the required
    // name "ui.main", while the source and the second result of require carry the renamed
    // "ui.main.lua".
    modules["ui.main"] = "return {source = debug.getinfo(1, 'S').source, name = ...}";
    Run("module, data = require('ui.main'); again = require('ui.main')");
    EXPECT_EQ(Eval<std::string>("module.source"), "@ui.main.lua");
    EXPECT_EQ(Eval<std::string>("module.name"), "ui.main");
    EXPECT_EQ(lua.Get<std::string>("data"), "ui.main.lua");
    EXPECT_TRUE(Eval<bool>("rawequal(module, again)"));
    EXPECT_EQ(asked, std::vector<std::string>{"ui.main"}); // package.loaded keeps it
}

TEST_F(StateTest, LoadersAreAskedInOrder)
{
    std::vector<std::string> calls;
    // This loader accepts any name, so `calls` stays empty for 'first' only if the fixture's
    // loader ended the search. 'other' is not in `modules`, so the nullopt passes it on to here.
    lua.AddLoader([&](std::string& name) -> std::optional<Bytes> {
        calls.push_back(name);
        return ToBytes("return 'second'");
    });
    modules["first"] = "return 'first'";
    EXPECT_EQ(Eval<std::string>("require 'first'"), "first");
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(Eval<std::string>("require 'other'"), "second");
    EXPECT_EQ(calls, std::vector<std::string>{"other"});
}

TEST_F(StateTest, AMissingModuleNamesEverySearcher)
{
    std::string message = ErrorOf("require 'nowhere'");
    EXPECT_THAT(message, ::testing::HasSubstr("module 'nowhere' not found"));
    EXPECT_THAT(message, ::testing::HasSubstr("no field package.preload['nowhere']"));
    EXPECT_THAT(message, ::testing::HasSubstr("no built-in module 'nowhere'"));
    EXPECT_THAT(message, ::testing::HasSubstr("no host module 'nowhere'"));
}

TEST_F(StateTest, PathSearchersAreNotInstalled)
{
    const CorvaneTest::TempFolder folder;
    // The file exists and package.path points at it, so require can fail only because no searcher
    // looks at the path.
    folder.Write("onpath.lua", "return 'found on path'");
    lua.Set("package.path", folder.Join("?.lua"));
    EXPECT_THAT(ErrorOf("require 'onpath'"), ::testing::HasSubstr("module 'onpath' not found"));
}

TEST_F(StateTest, NoCLibraryCanBeLoaded)
{
    EXPECT_TRUE(Eval<bool>("package.loadlib == nil and package.cpath == nil"));
    EXPECT_EQ(Eval<int>("#package.searchers"), 3);
}

TEST_F(StateTest, LoaderChunksAreTextOnly)
{
    // string.dump gives real bytecode, so the refusal is about the chunk's kind and not about
    // damaged data.
    std::string binary = Eval<std::string>("string.dump(function() return 'binary' end)");
    modules["compiled"] = binary;
    EXPECT_THAT(ErrorOf("require 'compiled'"), ::testing::HasSubstr("attempt to load a binary chunk"));
    modules["broken"] = "return (";
    EXPECT_THAT(ErrorOf("require 'broken'"), ::testing::HasSubstr("error loading module 'broken' from 'broken.lua'"));
}

TEST_F(StateTest, ALoaderExceptionIsALuaErrorOfRequire)
{
    // In a separate state the throwing loader is the only one added. The C++ exception has to pass
    // through require as a Lua error and come out of DoString as a LuaError that still carries its
    // text.
    interop::State other;
    other.AddLoader([](std::string&) -> std::optional<Bytes> { throw std::runtime_error("storage failed"); });
    try {
        other.DoString("require 'x'");
        FAIL() << "no error";
    } catch (const interop::LuaError& e) {
        EXPECT_THAT(e.Message(), ::testing::HasSubstr("storage failed"));
    }
}

TEST_F(StateTest, BuiltinsAndTheClock)
{
    lua.AddBuiltin("chronos", interop::OpenChronos);
    Run("local chronos = require 'chronos'; t0 = chronos.nanotime(); t1 = chronos.nanotime()");
    // Two readings in a row may be equal, hence >= and not >.
    EXPECT_TRUE(Eval<bool>("math.type(t0) == 'float' and t1 >= t0"));
    EXPECT_TRUE(Eval<bool>("require('chronos') == require('chronos')"));
}

TEST_F(StateTest, ChunksRunInAnEnvironmentWhenGiven)
{
    interop::Table env = lua.NewTable();
    env.Set("x", 3);
    // Both the global write and the global reads go to `env`: y lands there and not in the state's
    // globals, and print is nil because the table has no fallback to them.
    std::vector<interop::Value> results = lua.DoString("y = 4; return x, print", "=env", env);
    EXPECT_EQ(results.at(0).As<int>(), 3);
    EXPECT_TRUE(results.at(1).IsNil());
    EXPECT_EQ(env.Get<int>("y"), 4);
    EXPECT_TRUE(lua.Get("y").IsNil());
}

TEST_F(StateTest, LoadIsTextOnlyUnlessAsked)
{
    std::string binary = Eval<std::string>("string.dump(function() return 'binary' end)");
    EXPECT_THROW(lua.Load(binary, "=bin"), interop::LuaError);
    EXPECT_EQ(lua.Load(binary, "=bin", {}, "b").Call<std::string>(), "binary");
    try {
        // The leading '=' makes Lua use the rest of the chunk name as it stands in messages, which
        // gives "named:1:".
        lua.Load("x = = 1", "=named");
        FAIL() << "no error";
    } catch (const interop::LuaError& e) {
        EXPECT_THAT(e.Message(), ::testing::HasSubstr("named:1:"));
    }
}

TEST_F(StateTest, MemoryIsCountedInKilobytes)
{
    int before = lua.MemoryKilobytes();
    EXPECT_GT(before, 0);
    // `big` is a global, so the collector cannot free it before the second reading. Even at 8
    // bytes an entry, 100000 entries take about 780 KB, well over the 500 asked for.
    Run("big = {} for i = 1, 100000 do big[i] = i end");
    EXPECT_GT(lua.MemoryKilobytes(), before + 500);
    EXPECT_EQ(&interop::State::From(lua.L()), &lua);
}

} // namespace
