// C++ exceptions become Lua errors after C++ locals are gone; Lua errors reach the host with a traceback.
#include <functional>
#include <stdexcept>
#include <string>

#include "tests/lua_interop/interop_test_support.h"

namespace {

using interop::testing::LuaTest;

// The number of Tracked objects now alive. Anything but 0 after a failed call means that a host
// frame was left without running its destructors.
int g_live = 0;

struct Tracked {
    Tracked() { ++g_live; }
    ~Tracked() { --g_live; }
    // A copy would skip the counting constructor but still count down when destroyed, driving
    // g_live below the true number.
    Tracked(const Tracked&) = delete;
};

class GuardTest : public LuaTest {
protected:
    GuardTest()
    {
        // The counter outlasts each fixture, so every test starts it from 0.
        g_live = 0;
        interop::Namespace(lua, "T")
            .Function("Throw", [](std::string message) {
                // Destroyed only if the exception unwinds this frame. A Lua error that jumped
                // straight out of here would leave g_live at 1.
                Tracked local;
                std::string owned = message + " (owned)";
                throw std::runtime_error(owned);
            })
            .Function("ThrowOther", []() { throw 42; })
            .Function("Live", []() { return g_live; })
            .Function("CallBack", [](const interop::Function& f) {
                // Stands in the frame that a failing Lua callback passes through, so the same
                // count covers errors coming back from Lua.
                Tracked local;
                return f.Call<int>(1);
            });
    }
};

TEST_F(GuardTest, HostExceptionsBecomeLuaErrorsAfterLocalsAreDestroyed)
{
    // The count is read in the same chunk right after pcall, so it shows what was alive once the
    // error had been caught: 0.
    Run("ok, message = pcall(T.Throw, 'boom'); live = T.Live()");
    EXPECT_FALSE(lua.Get<bool>("ok"));
    EXPECT_EQ(lua.Get<std::string>("message"), "boom (owned)");
    EXPECT_EQ(lua.Get<int>("live"), 0);
    // An int is no std::exception and carries no text, so a fixed message takes its place.
    EXPECT_THAT(ErrorOf("T.ThrowOther()"), ::testing::HasSubstr("unknown C++ exception"));
}

// As with Lua's own error(): the message starts with the Lua caller's file and line.
TEST_F(GuardTest, HostExceptionsNameTheLuaCallersLine)
{
    lua.DoString("local function save()\n  T.Throw('disk full')\nend\n"
                 "function Save() save() end\n"
                 "function SaveProtected() return select(2, pcall(save)) end\n"
                 "function Passing() return select(2, pcall(T.CallBack, function() error('inner') end)) end\n"
                 "function BadArgument() return select(2, pcall(function() T.Throw({}) end)) end\n",
                 "@game/Main.lua");
    try {
        lua.Get<interop::Function>("Save").Call();
        ADD_FAILURE() << "no error";
    } catch (const interop::LuaError& e) {
        EXPECT_EQ(e.Message(), "game/Main.lua:2: disk full (owned)");
        EXPECT_THAT(e.Traceback(), ::testing::HasSubstr("game/Main.lua:4: in function 'Save'"));
    }
    EXPECT_EQ(lua.Get<interop::Function>("SaveProtected").Call<std::string>(), "game/Main.lua:2: disk full (owned)");
    // A Lua error on its way back through a host function keeps the one place it names.
    EXPECT_EQ(lua.Get<interop::Function>("Passing").Call<std::string>(), "game/Main.lua:6: inner");
    EXPECT_THAT(lua.Get<interop::Function>("BadArgument").Call<std::string>(),
                ::testing::StartsWith("game/Main.lua:7: bad argument #1 to"));
}

TEST_F(GuardTest, LuaErrorsReachTheHostWithMessageAndTraceback)
{
    try {
        Run("local function inner() error('inner failed') end\ninner()");
        FAIL() << "no error";
    } catch (const interop::LuaError& e) {
        EXPECT_EQ(e.Message(), "test:1: inner failed");
        EXPECT_THAT(e.Traceback(), ::testing::HasSubstr("stack traceback:"));
        EXPECT_THAT(e.Traceback(), ::testing::HasSubstr("in local 'inner'"));
        EXPECT_THAT(std::string(e.what()), ::testing::HasSubstr("inner failed\nstack traceback:"));
    }
    // Error values need not be strings: a plain table is described by its type, while one with
    // __tostring supplies its own text.
    EXPECT_EQ(ErrorOf("error({})"), "(error object is a table value)");
    EXPECT_EQ(ErrorOf("error(setmetatable({}, {__tostring = function() return 'custom' end}))"), "custom");
}

TEST_F(GuardTest, ErrorsCrossHostAndLuaFramesBothWays)
{
    // Lua -> host -> Lua error -> host exception -> Lua error -> host.
    Run("ok, message = pcall(T.CallBack, function() error('deep', 0) end); live = T.Live()");
    // Level 0 in error() adds no position, so the message must come back as exactly "deep", with
    // nothing added by the host frame.
    EXPECT_FALSE(lua.Get<bool>("ok"));
    EXPECT_EQ(lua.Get<std::string>("message"), "deep");
    EXPECT_EQ(lua.Get<int>("live"), 0);
    EXPECT_EQ(ErrorOf("T.CallBack(function() error('outer', 0) end)"), "outer");
    EXPECT_EQ(Eval<int>("T.CallBack(function(x) return x + 1 end)"), 2);
}

TEST_F(GuardTest, ErrorMessagesKeepTheirNuls)
{
    // The length is passed because construction from the bare literal would stop at the NUL and
    // give just "a". In the chunks below, the doubled backslash leaves the escape for Lua to read.
    const std::string message("a\0b", 3);
    EXPECT_EQ(ErrorOf("error('a\\0b', 0)"), message);
    EXPECT_EQ(ErrorOf("T.CallBack(function() error('a\\0b', 0) end)"), message); // through a host frame
}

TEST_F(GuardTest, HostCallsWorkInsideCoroutines)
{
    Run(R"(
        co = coroutine.wrap(function()
            local first = T.CallBack(function(x) return x + 10 end)
            coroutine.yield(first)
            return T.CallBack(function(x) error('in coroutine', 0) end)
        end)
    )");
    // The first resume calls back with 1, gets 1 + 10 = 11 and yields it. The yield comes after
    // CallBack has returned, so no host frame is on the coroutine's stack at that moment.
    EXPECT_EQ(Eval<int>("co()"), 11);
    // Only the end is compared, as coroutine.wrap may put a position in front of an error message.
    EXPECT_THAT(ErrorOf("co()"), ::testing::EndsWith("in coroutine"));
    EXPECT_EQ(Eval<int>("T.Live()"), 0);
}

TEST_F(GuardTest, FailedCallsLeaveTheStackBalanced)
{
    // Taken before the failures and compared after them all. With 100 rounds, even one slot left
    // behind per call adds up to a clear difference.
    int top = lua_gettop(lua.L());
    for (int i = 0; i < 100; ++i)
        ErrorOf("T.Throw('x')");
    // Called without its string argument, so the failure comes from the argument check and not
    // from the function's body.
    EXPECT_THROW(lua.Get<interop::Function>("T.Throw").Call(), interop::LuaError);
    EXPECT_THROW(lua.Load("syntax error here", "=bad"), interop::LuaError);
    EXPECT_EQ(lua_gettop(lua.L()), top);
}

} // namespace

namespace {

// A finalizer may run after the host function it calls has itself been collected in the same cycle (Lua
// finalizes the newer objects first): the call is a Lua error, not a use of freed memory.
TEST(GuardCollected, AHostFunctionCollectedBeforeAFinalizerThatCallsItRaisesAnError)
{
    interop::State lua;
    interop::Namespace(lua, "T").Function("Make", [] { return std::function<int()>([] { return 1; }); });
    // The order matters: holder gets its finalizer before T.Make() creates the host function,
    // which makes the function the newer of the two and so the first to be finalized. The initial
    // 'not run' makes the check fail if the finalizer never ran.
    lua.DoString(R"(
        result = 'not run'
        local holder = setmetatable({}, {__gc = function(o) result = select(2, pcall(o.f)) end})
        holder.f = T.Make()
        holder = nil
    )");
    lua.CollectGarbage();
    EXPECT_THAT(lua.Get<std::string>("result"), ::testing::HasSubstr("collected"));
}

} // namespace
