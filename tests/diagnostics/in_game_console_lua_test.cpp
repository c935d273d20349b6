// The in-game console as a game's Lua program uses it: its own line in the statistics, the console found through
// its class, the error panel closed and the log uploaded from Lua.
#include "tests/diagnostics/console_test_support.h"
#include "tests/lua/lua_test_support.h"
#include "tests/support/loopback_http_server.h"

#include "lua/lua_vm.h"

#include "engine/thread_pool.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using CorvaneTest::ConsoleTest;
using Corvane::Common::HostServiceManager;
using Corvane::DebugUtil::InGameConsole;
using engine::LogType;

// Lua chunks run in a real VM that is registered as a service beside the console. They set
// GlobalLuaLog or call the console's methods; engine steps then let the console update, and the
// tests compare its label, error panel and log entries with globals left behind by the chunks.
// Settings come before OpenConsole, because the console reads them when it wakes.
class ConsoleLuaTest : public ConsoleTest {
protected:
    ConsoleLuaTest()
    {
        // The base constructor has already made the data folders and initialised the service
        // manager; the program is packed before the VM is registered.
        CorvaneTest::PackTestProgram(folders.shipped.Path() / "BuiltInData");
        HostServiceManager::Register(std::make_shared<Corvane::LuaVM>(&Corvane::RegisterHostTypes));
    }

    // Dereferences the default VM, so it is for use only while the Lua service is registered.
    interop::State& Lua() const { return *Corvane::LuaVM::Default(); }
    void Run(const std::string& code) const { Lua().DoString(code, "game"); }
    template <class T>
    T Global(const char* name) const
    {
        return Lua().Get<T>(name);
    }
};

TEST_F(ConsoleLuaTest, TheGamesLineAloneUpdatesTheLabelWithoutShowingTheStatistics)
{
    Settings("ShowFPS=false\n");
    OpenConsole();
    // Names that the test reads back are globals, as a chunk's locals end with it. The rawequal
    // check shows that the property returns the very function that was set and not a wrapper.
    Run(R"(
        local InGameConsole = Corvane.DebugUtil.InGameConsole
        gold = 0
        line = function() gold = gold + 5; return "gold " .. gold end
        InGameConsole.GlobalLuaLog = line
        same = rawequal(InGameConsole.GlobalLuaLog, line)
        console = InGameConsole.Get()
        slot = console.ServiceType
    )");
    Step(2);

    // Five gold for each call and two frames give 10, so the function ran once per frame.
    EXPECT_EQ(StatLabel().GetText(), "gold 10\n");
    EXPECT_FALSE(StatObject().IsActiveSelf());
    EXPECT_TRUE(Global<bool>("same"));
    EXPECT_EQ(Global<lua_Integer>("slot"), 11);
    EXPECT_EQ(Global<InGameConsole*>("console"), InGameConsole::Get());

    // Cleared, the label keeps the last line.
    Run("Corvane.DebugUtil.InGameConsole.GlobalLuaLog = nil");
    Step(1);
    EXPECT_EQ(StatLabel().GetText(), "gold 10\n");
    EXPECT_FALSE(InGameConsole::GetGlobalLuaLog());
}

TEST_F(ConsoleLuaTest, TheLineIsAStringNilOrANumberAsTostringWritesIt)
{
    Settings("ShowFPS=true\n");
    OpenConsole();
    struct Case {
        const char* result;
        const char* line; // null: refused
    };
    // Integers and floats stay distinct: 42 has no fraction, 1.0 keeps its own. Floats show 14
    // significant digits, so 2^63 becomes 9.2233720368548e+18. A nil is accepted as an empty line,
    // while tables, booleans and functions are refused.
    const Case cases[] = {
        {"'a line'", "a line"}, {"nil", ""},           {"42", "42"},   {"-7", "-7"},
        {"1.0", "1.0"},         {"0.1", "0.1"},        {"1e100", "1e+100"}, {"2^63", "9.2233720368548e+18"},
        {"{}", nullptr},        {"true", nullptr},     {"print", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        // A known text shows afterwards whether the frame set the label or left it alone.
        StatLabel().SetText("before");
        log.Clear();
        Run(std::string("Corvane.DebugUtil.InGameConsole.GlobalLuaLog = function() return ") + c.result + " end");
        Step(1);

        if (c.line != nullptr) {
            // Even for nil the line feed follows, so the label then ends with an empty line.
            EXPECT_EQ(StatLabel().GetText(), std::string("FPS : 60 / No Limit\n") + c.line + "\n");
            EXPECT_EQ(log.Count(LogType::Exception), 0);
        } else {
            // The frame's update ends before the label is set; the statistics object follows the switches still.
            EXPECT_EQ(StatLabel().GetText(), "before");
            EXPECT_TRUE(StatObject().IsActiveSelf());
            EXPECT_EQ(log.CountContaining(LogType::Exception, "InGameConsole.GlobalLuaLog returned a"), 1);
        }
    }
}

TEST_F(ConsoleLuaTest, AFailingLineIsLoggedOnceWhileItFailsAndAskedEveryFrame)
{
    Settings("ShowErrorPanelWhenExceptionOrError=true\n");
    OpenConsole();
    // The counter rises before the assert, so failing calls count too. The assert raises the text
    // in failure unchanged and passes once failure is nil.
    Run(R"(
        calls = 0
        failure = "no gold"
        Corvane.DebugUtil.InGameConsole.GlobalLuaLog = function()
            calls = calls + 1
            assert(not failure, failure)
            return "gold"
        end
    )");
    StatLabel().SetText("before");
    Step(3);
    EXPECT_EQ(Global<lua_Integer>("calls"), 3);
    // Three failing calls with the same message leave a single log entry.
    EXPECT_EQ(log.CountContaining(LogType::Exception, "no gold"), 1);
    EXPECT_EQ(StatLabel().GetText(), "before");
    // The failure reached the error panel with its traceback.
    EXPECT_TRUE(ErrorPanel().IsActiveSelf());
    EXPECT_NE(ErrorLabel().GetText().find("no gold\nstack traceback:"), std::string::npos) << ErrorLabel().GetText();

    // Another failure is news; a success ends the run of failures, so the next one is logged again.
    Run("failure = 'no silver'");
    Step(2);
    EXPECT_EQ(log.CountContaining(LogType::Exception, "no silver"), 1);
    Run("failure = nil");
    Step(1);
    EXPECT_EQ(StatLabel().GetText(), "gold\n");
    Run("failure = 'no silver'");
    Step(2);
    // The same text as before, yet logged a second time because a success came between.
    EXPECT_EQ(log.CountContaining(LogType::Exception, "no silver"), 2);
    // The steps add up to 3 + 2 + 1 + 2 = 8, so no frame was skipped after a failure.
    EXPECT_EQ(Global<lua_Integer>("calls"), 8);
}

TEST_F(ConsoleLuaTest, TheGameClosesThePanelAndUploadsTheLog)
{
    CorvaneTest::LoopbackHttpServer server;
    folders.persistent.Write("error.log", "this run\n");
    folders.persistent.Write("last-error.log", "the run before\n");
    Settings("ShowErrorPanelWhenExceptionOrError=true\nLogUploadUrl=" + server.Url("/logs") + "\n");
    OpenConsole();

    struct Case {
        const char* call;
        const char* sent; // null: nothing
    };
    // All three calls must close the panel, but only the two uploads may reach the server.
    const Case cases[] = {{"Close", nullptr}, {"UploadLog", "this run\n"}, {"UploadLogLast", "the run before\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // The rows share one server, so each compares with the count before its own call.
        const std::size_t before = server.Uploads().size();
        // The error opens the panel anew for each row; otherwise a later row could pass on a panel
        // that was closed before.
        Run("error('the shop is empty')");
        ASSERT_TRUE(ErrorPanel().IsActiveSelf());
        Run(std::string("Corvane.DebugUtil.InGameConsole.Get():") + c.call + "()");
        EXPECT_FALSE(ErrorPanel().IsActiveSelf());
        engine::ThreadPool::Drain();

        const auto uploads = server.Uploads();
        ASSERT_EQ(uploads.size(), before + (c.sent ? 1 : 0));
        if (c.sent) {
            EXPECT_EQ(uploads.back().parts.at(0).content, c.sent);
        }
    }
}

TEST_F(ConsoleLuaTest, TheGameUnhooksAndRehooksTheErrorPanel)
{
    Settings("ShowErrorPanelWhenExceptionOrError=true\n");
    OpenConsole();
    // One Destroy unhooks the panel even though Initialize was called again on a console already
    // in use.
    Run(R"(
        local console = Corvane.DebugUtil.InGameConsole.Get()
        console:Initialize()
        console:Destroy()
        error("unseen")
    )");
    EXPECT_FALSE(ErrorPanel().IsActiveSelf());

    // Repeated Initialize calls do not add up: two of them are undone by one Destroy. A later
    // Initialize hooks the panel up again.
    Run(R"(
        local console = Corvane.DebugUtil.InGameConsole.Get()
        console:Initialize()
        console:Initialize()
        console:Destroy()
        error("still unseen")
        console:Initialize()
        error("seen")
    )");
    EXPECT_TRUE(ErrorPanel().IsActiveSelf());
    // The label begins with the second error, so the one raised while unhooked left no text in
    // front of it.
    EXPECT_TRUE(ErrorLabel().GetText().starts_with("seen")) << ErrorLabel().GetText();
}

TEST_F(ConsoleLuaTest, TheMemoryLinesShowTheLuaHostAndTheLineGoesWithIt)
{
    Settings("ShowMemory=true\n");
    OpenConsole();
    Run("Corvane.DebugUtil.InGameConsole.GlobalLuaLog = function() return 'mine' end");
    Step(1);
    // The figure is read after the frame and must equal the one the label took during it, so no
    // Lua code may run between the step and this line.
    const std::string lua = "Lua : " + std::to_string(Corvane::LuaVM::Default()->MemoryKilobytes()) + " KB\n";
    EXPECT_NE(StatLabel().GetText().find(lua), std::string::npos) << StatLabel().GetText();
    EXPECT_TRUE(StatLabel().GetText().ends_with("mine\n"));

    // The Lua host's teardown takes the line with it; the console goes on without both.
    HostServiceManager::Unregister(static_cast<int>(HostServiceManager::ServiceType::LUA_SERVICE));
    EXPECT_FALSE(InGameConsole::GetGlobalLuaLog());
    Step(1);
    // The leading line feed makes the search match a whole line, and the zero shows that the
    // console still updates without a VM.
    EXPECT_NE(StatLabel().GetText().find("\nLua : 0 KB\n"), std::string::npos) << StatLabel().GetText();
    EXPECT_FALSE(StatLabel().GetText().ends_with("mine\n"));
}

} // namespace
