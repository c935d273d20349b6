// The real `corvane` executable: playing the staged sample, bad game folders, usage errors and packing.
#include "tests/app/corvane_process.h"
#include "tests/support/log_server_client.h"
#include "tests/support/temp_folder.h"

#include "diagnostics/udp_socket.h"
#include "lua/lua_archive.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using CorvaneTest::BinaryDir;
using CorvaneTest::RunResult;

// Starts the built program as separate processes and judges it from outside, by its exit status,
// its two output streams and the files it leaves. The fixture gives each test a temporary folder
// of its own, so saves, logs and archives from one test cannot reach another. Tests that let the
// game run read the staged sample in place and send what it writes to a folder under that root;
// tests of broken game folders damage copies instead. A status of 1 stands for a refused input and
// 2 for a wrong command line.
std::string ReadFile(const fs::path& path)
{
    // Binary mode keeps line endings as they are, so comparisons are byte for byte. A file that
    // cannot be opened yields an empty string, so a check for empty content needs a separate check
    // that the file exists.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

fs::path StagedSample()
{
    return BinaryDir() / "sample-game";
}

class CorvaneCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so a missing sample is
        // reported as such and not as a string of failed runs.
        ASSERT_TRUE(fs::exists(StagedSample() / "game.json")) << "the sample is staged by the build";
    }

    // Runs `corvane args...`; `environment` entries NAME=VALUE replace or add variables, a bare NAME removes one.
    RunResult Run(const std::vector<std::string>& args, const std::vector<std::string>& environment = {}) const
    {
        return CorvaneTest::RunCorvane(args, m_root, environment);
    }

    // A copy of the staged sample that a test may damage.
    fs::path CopyOfSample(const std::string& name) const
    {
        // The name must be new within the test: without an overwrite option fs::copy throws when a
        // file is already there.
        const fs::path copy = m_root / name;
        fs::copy(StagedSample(), copy, fs::copy_options::recursive);
        return copy;
    }

    // Has to stay above m_root, whose initialiser calls Path() on it: members are initialised in
    // the order they are declared.
    CorvaneTest::TempFolder m_folder;
    const fs::path& m_root = m_folder.Path();
};

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST_F(CorvaneCommandTest, PlaysTheStagedSampleAndTearsDown)
{
    // The folder is not created here, yet files are read from it below, so the game has to make
    // it.
    const fs::path persistent = m_root / "persistent";

    const RunResult run =
        Run({"play", StagedSample().string(), "--frames", "120", "--fast", "--persistent", persistent.string()});

    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Contains(run.out, "[Warning] Engine: ")) << run.out;
    EXPECT_TRUE(Contains(run.out, "\nApp : dev.corvane.sample:0.1.0 Linux\n")) << run.out;
    EXPECT_TRUE(Contains(run.out, "[Warning] Game Exit!")) << run.out;
    EXPECT_LT(run.out.find("[Warning] Engine: "), run.out.find("[Warning] Game Exit!"));
    EXPECT_FALSE(Contains(run.out, "[Exception]")) << run.out;
    EXPECT_FALSE(Contains(run.out, "[Error]")) << run.out;
    // The garden's static meshes are culled and drawn in batches as the walker carries the cull volume.
    EXPECT_TRUE(Contains(run.out, "[Log] garden loaded:    Garden    4    roots")) << run.out;
    // 300 - 258 leaves 42 instances to draw, and batching gets them into 2 draws, the same number
    // the console shows as its draw calls.
    EXPECT_TRUE(Contains(run.out, "[Log] garden frame 40: walker at x 24.0, 258 of 300 instances culled, 2 draws"))
        << run.out;
    // The in-game console's label, which the sample prints once a second: its switches' lines, then the game's own.
    EXPECT_TRUE(Contains(run.out, "[Log] console:\nFPS : 60 / 60\nDraw Call : 2\nTriangles Count : ")) << run.out;
    EXPECT_TRUE(Contains(run.out, "\nAlloc : 0 Byte\nGraphics : 0 MB\nsample frame 59\n")) << run.out;
    // The settings service copied the shipped settings into the persistent folder it was given.
    EXPECT_EQ(ReadFile(persistent / "SystemSetting.ini"), ReadFile(StagedSample() / "Config" / "SystemSetting.ini"));
    // The statistics service started an empty stat log there.
    EXPECT_TRUE(fs::is_regular_file(persistent / "stat.log"));
    EXPECT_EQ(ReadFile(persistent / "stat.log"), "");
}

TEST_F(CorvaneCommandTest, TheSampleQuitsItselfKeepsItsSaveAndTakesAHotFix)
{
    const fs::path persistent = m_root / "persistent";
    // No --frames here: the run has to end because the sample itself quits. The three runs share
    // one persistent folder, so what one leaves there is seen by the next.
    const std::vector<std::string> play{"play", StagedSample().string(), "--fast", "--persistent", persistent.string()};

    const RunResult first = Run(play);
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_TRUE(Contains(first.out, "[Log] sample game quits")) << first.out;
    EXPECT_TRUE(Contains(first.out, "saved    sample.sav    runs=1")) << first.out;
    EXPECT_TRUE(Contains(first.out, "[Warning] Game Exit!")) << first.out;

    const RunResult second = Run(play);
    EXPECT_TRUE(Contains(second.out, "saved    sample.sav    runs=2")) << "the first run's save was written: " << second.out;

    // A module under the persistent folder's Lua/ replaces the packed one.
    fs::create_directories(persistent / "Lua" / "game");
    // The stream is a temporary, destroyed at the end of the statement, which flushes and closes
    // the file before the next process reads it. The other files written in this way rely on the
    // same thing.
    std::ofstream(persistent / "Lua" / "game" / "Main.lua") << R"(local Main = {}
function Main.Start() print("hot-fixed main") Engine.Application.Quit() end
function Main.Stop() end
return Main
)";
    const RunResult fixed = Run(play);
    EXPECT_EQ(fixed.exitCode, 0) << fixed.err;
    EXPECT_TRUE(Contains(fixed.out, "[Log] hot-fixed main")) << fixed.out;
    // Shows that the replacement runs instead of the packed module, not in addition to it.
    EXPECT_FALSE(Contains(fixed.out, "sample game starts")) << fixed.out;
    EXPECT_TRUE(Contains(fixed.out, "[Warning] Game Exit!")) << fixed.out;
    EXPECT_FALSE(Contains(fixed.out, "[Error]")) << fixed.out;
}

TEST_F(CorvaneCommandTest, PlayKeepsTheErrorLogServesItWhileTheGameRunsAndKeepsItAsTheLastOne)
{
    const fs::path persistent = m_root / "persistent";
    // A port of its own in the persistent settings, of the shipped version; the test environment's port is left out.
    const std::uint16_t port = Corvane::DebugUtil::UdpSocket(0).LocalPort();
    fs::create_directories(persistent);
    // Only the port is changed. The dot does not match a line break, so .* stops at the end of
    // that line and the other settings are kept.
    std::ofstream(persistent / "SystemSetting.ini")
        << std::regex_replace(ReadFile(StagedSample() / "Config" / "SystemSetting.ini"),
                              std::regex("LogServerPort=.*"), "LogServerPort=" + std::to_string(port));
    // Without --fast, unlike the second run: the log is requested while this process is still
    // alive.
    const std::vector<std::string> play{"play", StagedSample().string(), "--persistent", persistent.string()};

    std::string served;
    {
        CorvaneTest::CorvaneProcess game(play, m_root, {"CORVANE_LOG_SERVER_PORT"});
        ASSERT_TRUE(game.WaitForOutput("[Warning] Engine: ", std::chrono::seconds(30)));
        // The entry is queued just after it is printed: ask again until it is in.
        for (int attempt = 0; attempt < 20 && served.find("Engine: ") == std::string::npos; ++attempt)
            served = CorvaneTest::RequestFromLogServer(port, "error.log").Content();
        EXPECT_EQ(game.Wait().exitCode, 0);
    }

    EXPECT_NE(served.find("] [WARNING]: Engine: "), std::string::npos) << served;
    const std::string firstLog = ReadFile(persistent / "error.log");
    // The served text is a copy taken in mid-run, and later entries are added after it, so it has
    // to match the beginning of the finished file, not all of it.
    EXPECT_TRUE(firstLog.starts_with(served)) << firstLog;
    // No run came before the first one, so there is nothing yet to keep; the second run then has
    // to hand the first log over unchanged.
    EXPECT_FALSE(fs::exists(persistent / "last-error.log"));

    const RunResult second = Run({"play", StagedSample().string(), "--fast", "--persistent", persistent.string()});
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(ReadFile(persistent / "last-error.log"), firstLog);
    EXPECT_NE(ReadFile(persistent / "error.log").find("] [WARNING]: Engine: "), std::string::npos);
}

// The sample's input script clicks the shop's button: the method configured on the button's click event runs, then
// the listener the Lua program added through its event service.
TEST_F(CorvaneCommandTest, TheSamplesInputScriptClicksTheShopButton)
{
    const RunResult run = Run({"play", StagedSample().string(), "--persistent", (m_root / "persistent").string(),
                               "--input", (StagedSample() / "input.json").string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::size_t method = run.out.find("[Log] bought a sword at the armoury\n");
    const std::size_t listener = run.out.find("[Log] the shop heard the click\n");
    // npos is the largest size_t, so a missing listener line would satisfy the order check below.
    // Asserting both positions first rules that out.
    ASSERT_NE(method, std::string::npos) << run.out;
    ASSERT_NE(listener, std::string::npos) << run.out;
    EXPECT_LT(method, listener);
    // Its static texts in the language it chose.
    EXPECT_TRUE(Contains(run.out, "[Log] shop hint    Touchez Acheter\npour une epee\n")) << run.out;
    EXPECT_TRUE(Contains(run.out, "[Log] shop title    Armurerie\n")) << run.out;
    EXPECT_FALSE(Contains(run.out, "[Error]")) << run.out;
    EXPECT_FALSE(Contains(run.out, "[Exception]")) << run.out;
}

TEST_F(CorvaneCommandTest, DefaultPersistentFolderIsPerUserAndPerGame)
{
    struct Case {
        const char* name;
        std::vector<std::string> environment;
        fs::path expected;
    };
    // Each case names the base folder in another way. The HOME case removes XDG_DATA_HOME, because
    // a value inherited from the test's own environment would take precedence and hide the
    // fallback.
    const std::vector<Case> cases = {
        {"XDG_DATA_HOME", {"XDG_DATA_HOME=" + (m_root / "xdg").string()}, m_root / "xdg" / "corvane"},
        {"HOME", {"XDG_DATA_HOME", "HOME=" + (m_root / "home").string()},
         m_root / "home" / ".local" / "share" / "corvane"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No --persistent, so the game has to work out the folder itself; the identifier becomes
        // its last part.
        const RunResult run = Run({"play", StagedSample().string(), "--frames", "3"}, c.environment);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(fs::is_regular_file(c.expected / "dev.corvane.sample" / "SystemSetting.ini"));
    }
}

TEST_F(CorvaneCommandTest, BadGameFoldersFailWithAClearMessage)
{
    struct Case {
        const char* name;
        fs::path folder;
        std::string message; // part of what stderr must say
        std::vector<std::string> extra = {};
    };
    const fs::path noGameJson = CopyOfSample("no-game-json");
    fs::remove(noGameJson / "game.json");
    const fs::path malformed = CopyOfSample("malformed");
    std::ofstream(malformed / "game.json") << "{ \"company\": \"Corvane Samples\", ";
    const fs::path noSettings = CopyOfSample("no-settings");
    fs::remove(noSettings / "Config" / "SystemSetting.ini");
    const fs::path escaping = CopyOfSample("escaping");
    // From xdg/corvane the two steps up lead to the test root, so an identifier used unchecked
    // would make m_root/outside. XDG_DATA_HOME is set for this case to keep that place inside the
    // temporary folder.
    std::ofstream(escaping / "game.json") << R"({"company": "c", "product": "p", "identifier": "../../outside",
        "version": "1", "firstScene": "Assets/Scenes/Main.scene"})";
    const fs::path file = m_root / "plain-file";
    std::ofstream(file) << "not a folder";
    // The scene goes into the JSON unescaped, so it must hold no quotes or backslashes. Opening
    // the stream truncates the copied game.json and leaves the rest of the copy intact.
    const auto withFirstScene = [this](const std::string& name, const std::string& scene) {
        const fs::path copy = CopyOfSample(name);
        std::ofstream(copy / "game.json") << R"({"company": "c", "product": "p", "identifier": "i", "version": "1",
            "firstScene": ")" << scene << "\"}";
        return copy;
    };
    const fs::path noScene = withFirstScene("no-scene", "Assets/Scenes/Nowhere.scene");
    // The no-scene copy differs from the sample only in its game.json, so this path leads into a
    // real game folder, and the refusal is about leaving the game's own folder.
    const fs::path outsideScene = withFirstScene("outside-scene", "../no-scene/Assets/Scenes/Main.scene");

    const std::vector<Case> cases = {
        {"missing folder", m_root / "does-not-exist", "game folder not found"},
        {"a file, not a folder", file, "game folder not found"},
        {"no game.json", noGameJson, "it has no game.json"},
        {"malformed game.json", malformed, "game.json: line 1, column 33: the game description is not JSON: "},
        {"no settings file", noSettings, "has no settings file Config/SystemSetting.ini"},
        {"identifier escaping the data folder", escaping, "cannot name a folder",
         {"XDG_DATA_HOME=" + (m_root / "xdg").string()}},
        {"first scene missing", noScene, "has no first scene \"Assets/Scenes/Nowhere.scene\""},
        // Another game folder's scene does not count.
        {"first scene outside the folder", outsideScene, "has no first scene \"../no-scene/Assets/Scenes/Main.scene\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The frame limit keeps the run short should a bad folder be accepted after all.
        const RunResult run = Run({"play", c.folder.string(), "--frames", "3"}, c.extra);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.starts_with("corvane: ")) << run.err;
        EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
        EXPECT_FALSE(Contains(run.out, "Game Exit!")) << "nothing may boot: " << run.out;
    }
    EXPECT_FALSE(fs::exists(m_root / "outside"));
}

TEST_F(CorvaneCommandTest, ABadInputScriptFailsWithAClearMessageBeforeAnythingRuns)
{
    struct Case {
        const char* name;
        const char* script; // null: no file
        std::string message;
    };
    const std::vector<Case> cases = {
        {"missing", nullptr, "the input script cannot be read"},
        {"not JSON", "{\"actions\": [", ":1: not valid JSON"},
        {"a bad action", "{\"actions\": [\n  {\"frame\": 1, \"action\": \"jump\"}\n]}", ":2: actions[0]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path script = m_root / (std::string(c.name) + ".json");
        // For the missing case no file is made; only its path is passed.
        if (c.script)
            std::ofstream(script) << c.script;
        const RunResult run = Run({"play", StagedSample().string(), "--frames", "3", "--input", script.string(),
                                   "--persistent", (m_root / "persistent").string()});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.starts_with("corvane: " + script.string())) << run.err;
        EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
        EXPECT_FALSE(Contains(run.out, "Game Exit!")) << "nothing may boot: " << run.out;
    }
}

TEST_F(CorvaneCommandTest, CommandLineMistakesPrintUsageAndExit2)
{
    const std::string sample = StagedSample().string();
    // Each row is one command line, the first of them with no arguments at all. Where a play row
    // names a folder it is the real sample, so the failure comes from the arguments and not from
    // the folder.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"run"},
        {"play"},
        {"play", sample, "--frames"},
        {"play", sample, "--frames", "many"},
        {"play", sample, "--dt", "0"},
        {"play", sample, "--verbose"},
        {"play", sample, sample},
        {"pack"},
        {"pack", "only-one"},
        {"pack", "a", "b", "c"},
        {"api-doc", "a", "b"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const RunResult run = Run(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(Contains(run.err, "usage: corvane play GAME_FOLDER")) << run.err;
        EXPECT_FALSE(Contains(run.out, "Game Exit!"));
    }
}

TEST_F(CorvaneCommandTest, HelpAndVersionPrintAndSucceed)
{
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> printed;
    };
    const std::vector<Case> cases = {
        {{"--help"}, {"usage: corvane play GAME_FOLDER", "corvane pack SOURCE_FOLDER ARCHIVE", "Exit status"}},
        {{"play", "--help"}, {"usage: corvane play GAME_FOLDER", "3 the Lua program did not start", "143 SIGTERM"}},
        // Help wins over the rest of the command line, even a game folder that does not exist.
        {{"play", "no-such-game", "-h"}, {"usage: corvane play GAME_FOLDER"}},
        {{"pack", "--help"}, {"usage: corvane pack SOURCE_FOLDER ARCHIVE", "without running it"}},
        {{"api-doc", "--help"}, {"usage: corvane api-doc [OUT]", "docs/lua-api.md"}},
        {{"--version"}, {"corvane 0.1.0\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const RunResult run = Run(c.args);
        EXPECT_EQ(run.exitCode, 0);
        for (const std::string& part : c.printed)
            EXPECT_TRUE(Contains(run.out, part)) << run.out;
        // Requested help goes to standard output alone, while a mistake prints the usage on
        // standard error.
        EXPECT_EQ(run.err, "");
        EXPECT_FALSE(Contains(run.out, "Game Exit!"));
    }
}

TEST_F(CorvaneCommandTest, PackWritesTheLuaModulesOfAFolder)
{
    const fs::path source = m_root / "lua-src";
    fs::create_directories(source / "base");
    std::ofstream(source / "main.lua") << "print('main')\n";
    std::ofstream(source / "base" / "class.lua") << "return {}\n";
    std::ofstream(source / "notes.txt") << "not a module\n";
    // The out folder does not exist yet, so packing has to create it.
    const fs::path archive = m_root / "out" / "BuiltInData";

    const RunResult run = Run({"pack", source.string(), archive.string()});

    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string bytes = ReadFile(archive);
    const auto entries = Corvane::ReadLuaArchive(Corvane::ByteArray(bytes.begin(), bytes.end()));
    // Two, since notes.txt is left out. The check is fatal because the lines below index the
    // entries.
    ASSERT_EQ(entries.size(), 2u);
    // Names are relative to the source folder, use / and keep .lua; base/class.lua comes first
    // although main.lua was written before it.
    EXPECT_EQ(entries[0].name, "base/class.lua");
    EXPECT_EQ(std::string(entries[0].bytes.begin(), entries[0].bytes.end()), "return {}\n");
    EXPECT_EQ(entries[1].name, "main.lua");
}

TEST_F(CorvaneCommandTest, PackRefusesAMissingOrEmptySourceFolder)
{
    fs::create_directories(m_root / "empty");
    // The folder holds a file, but not a module: what counts is .lua files, not whether the folder
    // has any entries.
    std::ofstream(m_root / "empty" / "readme.txt") << "no modules here\n";
    struct Case {
        fs::path source;
        std::string message;
    };
    const std::vector<Case> cases = {
        {m_root / "missing", "Lua source folder not found"},
        {m_root / "empty", "no .lua files"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.string());
        const RunResult run = Run({"pack", c.source.string(), (m_root / "BuiltInData").string()});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
    }
}

TEST_F(CorvaneCommandTest, PackRefusesAModuleThatDoesNotCompileAndKeepsTheOldArchive)
{
    // This module compiles, so the refusal shows that one bad module is enough to stop the whole
    // pack.
    m_folder.Write("lua-src/base/class.lua", "return function() end\n");
    m_folder.Write("lua-src/game/Main.lua", "local Main = {}\nfunction Main.Start()\n  print('no end')\nreturn Main\n");
    m_folder.Write("BuiltInData", "the archive of an earlier pack");

    const RunResult run = Run({"pack", (m_root / "lua-src").string(), (m_root / "BuiltInData").string()});

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.err, "game/Main.lua:5: 'end' expected (to close 'function' at line 2) near <eof>"))
        << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(m_folder.Read("BuiltInData"), "the archive of an earlier pack");
}

TEST_F(CorvaneCommandTest, PackSaysWhyItCannotWriteTheArchive)
{
    m_folder.Write("lua-src/main.lua", "return {}\n");
    // A plain file cannot serve as a parent folder whatever rights the user has, so the failure
    // does not depend on permissions.
    m_folder.Write("plain-file", "not a folder");
    fs::create_directories(m_root / "a-folder");
    struct Case {
        fs::path archive;
        std::string message;
    };
    const std::vector<Case> cases = {
        {m_root / "a-folder", "the archive " + (m_root / "a-folder").string() + " is a folder"},
        {m_root / "plain-file" / "BuiltInData",
         "cannot write the archive " + (m_root / "plain-file" / "BuiltInData").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive.string());
        const RunResult run = Run({"pack", (m_root / "lua-src").string(), c.archive.string()});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
        EXPECT_EQ(run.out, "");
    }
    // The failed attempt may not leave a partial file in the folder given as the archive.
    EXPECT_TRUE(fs::is_empty(m_root / "a-folder"));
}

} // namespace
