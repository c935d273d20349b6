// The real `corvane` executable: playing the staged sample, bad game folders, usage errors and packing.
#include "lua/lua_archive.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct RunResult {
    int exitCode = -1; // -1 when the process did not exit by itself (a crash)
    std::string out;
    std::string err;
};

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

fs::path BinaryDir()
{
    const char* dir = std::getenv("CORVANE_BINARY_DIR");
    return dir ? fs::path(dir) : fs::current_path();
}

fs::path StagedSample()
{
    return BinaryDir() / "sample-game";
}

class CorvaneCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = fs::temp_directory_path() / ("corvane-command-" + std::to_string(std::random_device{}()));
        fs::create_directories(m_root);
        ASSERT_TRUE(fs::exists(StagedSample() / "game.json")) << "the sample is staged by the build";
    }

    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    // Runs `corvane args...`; `environment` entries NAME=VALUE replace or add variables, a bare NAME removes one.
    RunResult Run(const std::vector<std::string>& args, const std::vector<std::string>& environment = {}) const
    {
        const std::string binary = (BinaryDir() / "app" / "corvane").string();
        const std::string outPath = (m_root / "stdout.txt").string();
        const std::string errPath = (m_root / "stderr.txt").string();

        std::vector<std::string> env;
        for (char** entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            const std::string name = text.substr(0, text.find('='));
            const bool replaced = std::any_of(environment.begin(), environment.end(), [&](const std::string& e) {
                return e.substr(0, e.find('=')) == name;
            });
            if (!replaced)
                env.push_back(text);
        }
        for (const std::string& e : environment) {
            if (e.find('=') != std::string::npos)
                env.push_back(e);
        }

        std::vector<char*> argv{const_cast<char*>(binary.c_str())};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        RunResult result;
        if (spawned != 0) {
            ADD_FAILURE() << "cannot start " << binary << ": " << std::strerror(spawned);
            return result;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (WIFEXITED(status))
            result.exitCode = WEXITSTATUS(status);
        result.out = ReadFile(outPath);
        result.err = ReadFile(errPath);
        return result;
    }

    // A copy of the staged sample that a test may damage.
    fs::path CopyOfSample(const std::string& name) const
    {
        const fs::path copy = m_root / name;
        fs::copy(StagedSample(), copy, fs::copy_options::recursive);
        return copy;
    }

    fs::path m_root;
};

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST_F(CorvaneCommandTest, PlaysTheStagedSampleAndTearsDown)
{
    const fs::path persistent = m_root / "persistent";

    const RunResult run =
        Run({"play", StagedSample().string(), "--frames", "120", "--persistent", persistent.string()});

    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Contains(run.out, "[Warning] Engine: ")) << run.out;
    EXPECT_TRUE(Contains(run.out, "\nApp : dev.corvane.sample:0.1.0 Linux\n")) << run.out;
    EXPECT_TRUE(Contains(run.out, "[Warning] Game Exit!")) << run.out;
    EXPECT_LT(run.out.find("[Warning] Engine: "), run.out.find("[Warning] Game Exit!"));
    EXPECT_FALSE(Contains(run.out, "[Exception]")) << run.out;
    EXPECT_FALSE(Contains(run.out, "[Error]")) << run.out;
    // The garden's static meshes are culled and drawn in batches as the walker carries the cull volume.
    EXPECT_TRUE(Contains(run.out, "[Log] garden loaded:    Garden    4    roots")) << run.out;
    EXPECT_TRUE(Contains(run.out, "[Log] garden frame 40: walker at x 24.0, 258 of 300 instances culled, 2 draws"))
        << run.out;
    // The settings service copied the shipped settings into the persistent folder it was given.
    EXPECT_EQ(ReadFile(persistent / "SystemSetting.ini"), ReadFile(StagedSample() / "Config" / "SystemSetting.ini"));
    // The statistics service started an empty stat log there.
    EXPECT_TRUE(fs::is_regular_file(persistent / "stat.log"));
    EXPECT_EQ(ReadFile(persistent / "stat.log"), "");
}

TEST_F(CorvaneCommandTest, TheSampleQuitsItselfKeepsItsSaveAndTakesAHotFix)
{
    const fs::path persistent = m_root / "persistent";
    const std::vector<std::string> play{"play", StagedSample().string(), "--persistent", persistent.string()};

    const RunResult first = Run(play);
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_TRUE(Contains(first.out, "[Log] sample game quits")) << first.out;
    EXPECT_TRUE(Contains(first.out, "saved    sample.sav    runs=1")) << first.out;
    EXPECT_TRUE(Contains(first.out, "[Warning] Game Exit!")) << first.out;

    const RunResult second = Run(play);
    EXPECT_TRUE(Contains(second.out, "saved    sample.sav    runs=2")) << "the first run's save was written: " << second.out;

    // A module under the persistent folder's Lua/ replaces the packed one.
    fs::create_directories(persistent / "Lua" / "game");
    std::ofstream(persistent / "Lua" / "game" / "Main.lua") << R"(local Main = {}
function Main.Start() print("hot-fixed main") Engine.Application.Quit() end
function Main.Stop() end
return Main
)";
    const RunResult fixed = Run(play);
    EXPECT_EQ(fixed.exitCode, 0) << fixed.err;
    EXPECT_TRUE(Contains(fixed.out, "[Log] hot-fixed main")) << fixed.out;
    EXPECT_FALSE(Contains(fixed.out, "sample game starts")) << fixed.out;
    EXPECT_TRUE(Contains(fixed.out, "[Warning] Game Exit!")) << fixed.out;
    EXPECT_FALSE(Contains(fixed.out, "[Error]")) << fixed.out;
}

TEST_F(CorvaneCommandTest, DefaultPersistentFolderIsPerUserAndPerGame)
{
    struct Case {
        const char* name;
        std::vector<std::string> environment;
        fs::path expected;
    };
    const std::vector<Case> cases = {
        {"XDG_DATA_HOME", {"XDG_DATA_HOME=" + (m_root / "xdg").string()}, m_root / "xdg" / "corvane"},
        {"HOME", {"XDG_DATA_HOME", "HOME=" + (m_root / "home").string()},
         m_root / "home" / ".local" / "share" / "corvane"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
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
    std::ofstream(escaping / "game.json") << R"({"company": "c", "product": "p", "identifier": "../../outside",
        "version": "1", "firstScene": "Assets/Scenes/Main.scene"})";
    const fs::path file = m_root / "plain-file";
    std::ofstream(file) << "not a folder";

    const std::vector<Case> cases = {
        {"missing folder", m_root / "does-not-exist", "game folder not found"},
        {"a file, not a folder", file, "game folder not found"},
        {"no game.json", noGameJson, "it has no game.json"},
        {"malformed game.json", malformed, "game.json"},
        {"no settings file", noSettings, "has no settings file Config/SystemSetting.ini"},
        {"identifier escaping the data folder", escaping, "cannot name a folder",
         {"XDG_DATA_HOME=" + (m_root / "xdg").string()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult run = Run({"play", c.folder.string(), "--frames", "3"}, c.extra);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.starts_with("corvane: ")) << run.err;
        EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
        EXPECT_FALSE(Contains(run.out, "Game Exit!")) << "nothing may boot: " << run.out;
    }
    EXPECT_FALSE(fs::exists(m_root / "outside"));
}

TEST_F(CorvaneCommandTest, CommandLineMistakesPrintUsageAndExit2)
{
    const std::string sample = StagedSample().string();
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

TEST_F(CorvaneCommandTest, HelpPrintsUsageAndSucceeds)
{
    const std::vector<std::vector<std::string>> cases = {
        {"--help"},
        {"-h"},
        {"api-doc", "--help"},
        {"play", StagedSample().string(), "-h"},
        {"pack", "--help"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const RunResult run = Run(args);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(Contains(run.out, "usage: corvane play GAME_FOLDER"));
        EXPECT_TRUE(Contains(run.out, "corvane api-doc [OUT]"));
        EXPECT_FALSE(Contains(run.out, "Game Exit!")) << "help runs nothing";
    }
}

TEST_F(CorvaneCommandTest, PackWritesTheLuaModulesOfAFolder)
{
    const fs::path source = m_root / "lua-src";
    fs::create_directories(source / "base");
    std::ofstream(source / "main.lua") << "print('main')\n";
    std::ofstream(source / "base" / "class.lua") << "return {}\n";
    std::ofstream(source / "notes.txt") << "not a module\n";
    const fs::path archive = m_root / "out" / "BuiltInData";

    const RunResult run = Run({"pack", source.string(), archive.string()});

    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string bytes = ReadFile(archive);
    const auto entries = Corvane::ReadLuaArchive(Corvane::ByteArray(bytes.begin(), bytes.end()));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "base/class.lua");
    EXPECT_EQ(std::string(entries[0].bytes.begin(), entries[0].bytes.end()), "return {}\n");
    EXPECT_EQ(entries[1].name, "main.lua");
}

TEST_F(CorvaneCommandTest, PackRefusesAMissingOrEmptySourceFolder)
{
    fs::create_directories(m_root / "empty");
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

} // namespace
