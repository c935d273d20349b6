// The real `corvane` playing small Lua programs: the smallest that runs, those that cannot start, uncaught errors
// with their tracebacks, and stop signals.
#include "tests/app/corvane_process.h"
#include "tests/app/minimal_game.h"

#include "core/file_storage.h"
#include "core/game_info.h"

#include "engine/application.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using CorvaneTest::LuaChanges;
using CorvaneTest::MakeMinimalGame;
using CorvaneTest::RunResult;
using ::testing::HasSubstr;
using ::testing::Not;

// Builds game folders from the minimal Lua program, runs the real executable on them and checks
// the exit status and the captured output. MakeMinimalGame packs the folder, PlayArgs forms the
// command line, and Play runs it to its end; the signal test drives a CorvaneProcess itself so
// that it can act while the game runs. Game folders, persistent data and output files all live in
// the fixture's temporary folder, which is new for each test. Cases looped inside one test share
// that folder, so they need distinct names and must clear the persistent data where a leftover
// would matter.
class LuaProgramTest : public ::testing::Test {
protected:
    fs::path Persistent() const { return root.Path() / "persistent"; }

    // Without `frames` the command line carries no limit, so the run ends only when the host ends
    // it or a signal arrives. With 30 the list is: play, the game folder, --persistent, the
    // persistent folder, --frames, 30.
    std::vector<std::string> PlayArgs(const fs::path& game, std::optional<int> frames = std::nullopt) const
    {
        std::vector<std::string> args{"play", game.string(), "--persistent", Persistent().string()};
        if (frames) {
            args.push_back("--frames");
            args.push_back(std::to_string(*frames));
        }
        return args;
    }

    RunResult Play(const fs::path& game, std::optional<int> frames = std::nullopt) const
    {
        // The output files sit directly in the root, so a second Play overwrites those of the
        // first; the returned RunResult holds its own copy of the text.
        return CorvaneTest::RunCorvane(PlayArgs(game, frames), root.Path());
    }

    CorvaneTest::TempFolder root;
};

TEST_F(LuaProgramTest, TheSmallestProgramRunsCleanly)
{
    const RunResult run = Play(MakeMinimalGame(root, "minimal"), 30);

    EXPECT_EQ(run.exitCode, 0) << run.err << run.out;
    // "Game Exit!" is logged as a warning even in a good run, which is why the checks below rule
    // out [Error] and [Exception] but not [Warning].
    EXPECT_THAT(run.out, HasSubstr("[Warning] Game Exit!"));
    EXPECT_THAT(run.out, Not(HasSubstr("[Error]")));
    EXPECT_THAT(run.out, Not(HasSubstr("[Exception]")));
    EXPECT_EQ(run.err, "");
}

// What the host does when the program lacks a part of what it calls. A program that cannot start is torn down
// and ends the run without --frames: the host is not left running empty frames.
TEST_F(LuaProgramTest, AProgramThatLacksAPartOfTheContract)
{
    // `exitCode` also decides how the case is run: 0 means that the program starts and needs a
    // frame limit.
    struct Case {
        const char* name;
        LuaChanges changes;
        int exitCode;
        std::string logged;
        // A base module failed: one message follows, none about the globals the program did not get to define.
        bool loadFailure = false;
    };
    // These pieces are joined into PreRequest.lua with one of them left out or replaced. `init`
    // goes last because Lua accepts `return` only as the final statement of a chunk.
    const std::string selector = "function Global_QualitySelector() return nil end\n";
    // GetService hands out an empty table here, so there is a service, though one without Tick.
    // The last case makes it return nothing, which Lua treats as nil.
    const std::string services = "_ServiceManager = { GetService = function() return {} end }\n";
    const std::string init = "return { init = function() end }\n";
    const std::vector<Case> cases = {
        {"no base.class", {{"base/class.lua", std::nullopt}}, 3,
         "[Exception] [host]:1: module 'base.class' not found:", true},
        {"base.class of another kind", {{"base/class.lua", "return {}"}}, 3,
         "[Exception] The Lua module base.class must return a function.\n", true},
        {"PreRequest of another kind", {{"PreRequest.lua", selector + services + "return 1\n"}}, 3,
         "[Exception] The Lua module PreRequest must return a table.\n", true},
        {"no base.LuaBindingBase", {{"base/LuaBindingBase.lua", std::nullopt}}, 3,
         "module 'base.LuaBindingBase' not found:", true},
        {"no init", {{"PreRequest.lua", selector + services + "return {}\n"}}, 3,
         "[Error] The Lua program has no init function: it is not started.\n"},
        {"no quality selector", {{"PreRequest.lua", services + init}}, 3,
         "[Exception] The Lua program has no Global_QualitySelector.\n"},
        // The program starts; it only gets no per-frame calls.
        {"no _ServiceManager", {{"PreRequest.lua", selector + init}}, 0,
         "[Exception] The Lua program has no _ServiceManager.GetService.\n"},
        {"no tick service",
         {{"PreRequest.lua", selector + "_ServiceManager = { GetService = function() end }\n" + init}}, 0,
         "[Exception] The Lua program has no tick service.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The name becomes the folder name, so it must be unique in this table: fs::copy throws
        // when it meets files that are already there.
        const fs::path game = MakeMinimalGame(root, c.name, c.changes);
        // A program that cannot start gets no frame limit on purpose. If the host kept spinning,
        // Wait would kill it at its timeout and the exit code would stay -1 instead of 3.
        const RunResult run = Play(game, c.exitCode == 0 ? std::optional<int>(30) : std::nullopt);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out;
        EXPECT_THAT(run.out, HasSubstr(c.logged));
        EXPECT_THAT(run.out, HasSubstr("[Warning] Game Exit!"));
        // "The Lua program has no" is the common start of the messages about a missing init,
        // selector or service, so its absence shows that the host stopped at the load failure.
        if (c.loadFailure) {
            EXPECT_THAT(run.out, HasSubstr("[Exception] The Lua program failed to load: it is not started.\n"));
            EXPECT_THAT(run.out, Not(HasSubstr("The Lua program has no")));
        }
    }
}

TEST_F(LuaProgramTest, AProgramThatCannotStartIsLoggedWithItsTracebackAndEndsTheRunWithStatus3)
{
    // PACKED keeps the archive that MakeMinimalGame made; the other two values spoil it
    // afterwards.
    enum class Archive { PACKED, MISSING, DAMAGED };
    struct Case {
        const char* name;
        LuaChanges changes;
        // The broken main module comes as a hot fix: `corvane pack` would refuse it.
        std::optional<std::string> hotfixMain;
        Archive archive;
        std::string logged; // the failure's entry, its first lines
    };
    // game.Main is required inside init rather than at the top, so a broken main module fails when
    // the program is started and not while PreRequest loads.
    const std::string program = "function Global_QualitySelector() return nil end\n"
                                "_ServiceManager = { GetService = function() return {} end }\n"
                                "return { init = function() require('game.Main').Start() end }\n";
    // The line numbers matter: `return settings.mode` is the fourth line, hence "game/Main.lua:4"
    // in the expected entry.
    const std::string main = "local Main = {}\nfunction Main.Start()\n  local settings = nil\n"
                             "  return settings.mode\nend\nreturn Main\n";
    const std::vector<Case> cases = {
        {"no BuiltInData", {}, std::nullopt, Archive::MISSING, "[Exception] filesystem error: Cannot open the file:"},
        {"BuiltInData not an archive", {}, std::nullopt, Archive::DAMAGED, "[Exception] cannot read Lua archive:"},
        {"a main module that does not compile", {{"PreRequest.lua", program}, {"game/Main.lua", main}},
         "local Main = {}\nfunction Main.Start(\nreturn Main\n", Archive::PACKED,
         "[Exception] error loading module 'game.Main' from 'game/Main.lua.lua':\n"
         "\tgame/Main.lua.lua:3: <name> or '...' expected near 'return'\nstack traceback:\n"},
        {"init raising an error", {{"PreRequest.lua", program}, {"game/Main.lua", main}}, std::nullopt, Archive::PACKED,
         "[Exception] game/Main.lua:4: attempt to index a nil value (local 'settings')\nstack traceback:\n"
         "\tgame/Main.lua:4: in function 'game.Main.Start'\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path game = MakeMinimalGame(root, c.name, c.changes);
        // The archive is removed or overwritten after MakeMinimalGame has packed it; done earlier,
        // packing would put a good one back.
        if (c.archive == Archive::MISSING)
            fs::remove(game / "BuiltInData");
        if (c.archive == Archive::DAMAGED)
            root.Write((fs::path(c.name) / "BuiltInData").string(), "not a zip archive");
        // The cases share one persistent folder. Without this the hot fix of the third case would
        // still replace game.Main in the fourth, and the nil index would never be reached. It has
        // to come before the write below.
        fs::remove_all(Persistent());
        if (c.hotfixMain)
            root.Write("persistent/Lua/game/Main.lua", *c.hotfixMain);

        // No frame limit: the run must end by itself.
        const RunResult run = Play(game);

        EXPECT_EQ(run.exitCode, 3) << run.out;
        EXPECT_THAT(run.out, HasSubstr(c.logged));
        EXPECT_THAT(run.out, HasSubstr("[Warning] Game Exit!"));
    }
}

// Once the program runs, an uncaught error is logged with its traceback under the entry and the game goes on.
TEST_F(LuaProgramTest, UncaughtErrorsAreLoggedWithTheirTracebackAndTheCallersLine)
{
    const fs::path game = MakeMinimalGame(root, "failing", {{"PreRequest.lua", R"(
function Global_QualitySelector() return nil end
local frame = 0
local runner = Corvane.Common.GlobalCoroutineRunnerService
local function remember()
    local settings = Corvane.GameSystemSetting.Get()
    settings:SetValue("seen", "once")
    settings:SetValue("seen", "twice")
end
local tick = {}
function tick.Tick()
    frame = frame + 1
    if frame == 2 then remember() end
    if frame == 3 then runner.Get():WaitSecond(0, function() local nothing; return nothing.field end) end
    if frame == 4 then
        runner.Get():StartCoroutine(function() coroutine.yield(); assert(false, "routine failed") end)
    end
end
function tick.LateTick()
    if frame == 6 then assert(false, "late tick failed") end
end
_ServiceManager = { GetService = function() return tick end }
return { init = function() end }
)"}});

    // The errors are raised from frames 2, 3, 4 and 6 on, so 20 frames leave room for the delayed
    // callback and the resumed coroutine. The late tick error can appear only if the earlier
    // errors did not stop the game.
    const RunResult run = Play(game, 20);

    EXPECT_EQ(run.exitCode, 0) << run.out;
    // The first entry is matched with its traceback, the others up to the traceback's heading. The
    // coroutine yields before it fails, so its error comes from a later resume and not from the
    // StartCoroutine call inside Tick.
    const std::vector<std::string> expected = {
        // A host function's error names the Lua line that called it.
        "[Exception] PreRequest.lua:8: An item with the same key has already been added. Key: seen\n"
        "stack traceback:\n\t[C]: in method 'SetValue'\n\tPreRequest.lua:8: in upvalue 'remember'\n"
        "\tPreRequest.lua:13: in function <PreRequest.lua:11>\n",
        "[Exception] PreRequest.lua:14: attempt to index a nil value (local 'nothing')\nstack traceback:\n",
        "[Exception] A Lua routine failed: PreRequest.lua:16: routine failed\nstack traceback:\n",
        "[Exception] PreRequest.lua:20: late tick failed\nstack traceback:\n",
    };
    for (const std::string& entry : expected)
        EXPECT_THAT(run.out, HasSubstr(entry));
    EXPECT_THAT(run.out, HasSubstr("[Warning] Game Exit!"));
}

TEST_F(LuaProgramTest, AStopSignalTearsTheGameDownAndExitsWith128PlusTheSignal)
{
    // The shell convention of 128 plus the signal number: SIGINT is 2, giving 130, and SIGTERM is
    // 15, giving 143.
    struct Case {
        int signal;
        int exitCode;
    };
    // Must equal what the program's shutdown saves: 1 << 20, or 1,048,576, times the letter s.
    const std::string text(1 << 20, 's');
    const fs::path game = MakeMinimalGame(root, "endless", {{"PreRequest.lua", R"(
function Global_QualitySelector() return nil end
_ServiceManager = { GetService = function() return {} end }
return {
    init = function() print("playing until stopped") end,
    -- Still being written when the host drains its saves at quit.
    shutdown = function() LocalStorage.FileStorage("slot.sav"):Save(string.rep("s", 1 << 20)) end,
}
)"}});
    // The test process reads the save back through FileStorage itself, so it is given the same
    // persistent folder and game description as the child.
    engine::Application::SetPersistentDataPath(Persistent().string());
    Corvane::GameInfo::SetCurrent(Corvane::GameInfo::Load((game / "game.json").string()));

    for (const Case c : {Case{SIGINT, 130}, Case{SIGTERM, 143}}) {
        SCOPED_TRACE(c.signal);
        // Removes the save of the previous signal, which would otherwise let the second case pass
        // without writing anything.
        fs::remove_all(Persistent());
        CorvaneTest::CorvaneProcess process(PlayArgs(game), root.Path());
        // The line printed by init proves that the game is up, so the signal does not hit the
        // process during startup. If the wait fails, ASSERT leaves the test and the destructor of
        // `process` kills the child.
        ASSERT_TRUE(process.WaitForOutput("[Log] playing until stopped", std::chrono::seconds(30)));
        process.Signal(c.signal);
        const RunResult run = process.Wait();

        // The code is set only for a process that exits by itself. One that died of the signal
        // would show -1, so 130 or 143 proves that the host handled it.
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out;
        EXPECT_THAT(run.out, HasSubstr("[Warning] Game Exit!"));
        std::optional<std::string> saved;
        // Read after Wait has seen the process end, so a save cut short by the exit would show up
        // as a shorter text.
        EXPECT_TRUE(LocalStorage::FileStorage("slot.sav").Load(saved));
        EXPECT_EQ(saved, text);
    }
}

} // namespace
