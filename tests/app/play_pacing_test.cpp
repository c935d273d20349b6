// `corvane play` paces frames to real time unless --fast, so the staged sample's game-server client, pointed at a
// loopback echo stub, has the real time to hear its own hello come back.
#include "app/play_command.h"

#include "tests/support/log_capture.h"
#include "tests/support/tcp_stub_server.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Corvane::App::ParsePlayArguments;
using Corvane::App::PlayOptions;

fs::path StagedSample()
{
    const char* dir = std::getenv("CORVANE_BINARY_DIR");
    return (dir ? fs::path(dir) : fs::current_path()) / "sample-game";
}

TEST(PlayPacing, FastIsAnOptionAndOffByDefault)
{
    const std::vector<std::string> paced{"game", "--frames", "3"};
    const std::vector<std::string> fast{"game", "--fast", "--frames", "3"};

    EXPECT_FALSE(ParsePlayArguments(paced).options->fast);
    EXPECT_TRUE(ParsePlayArguments(fast).options->fast);
}

TEST(PlayPacing, TheSampleHearsItsHelloFromAnEchoingGameServer)
{
    ASSERT_TRUE(fs::exists(StagedSample() / "game.json")) << "the sample is staged by the build";
    const CorvaneTest::TcpStubServer echo(true);
    const CorvaneTest::TempFolder persistent;
    // The persistent copy of the settings, of the same version as the shipped one, names the server.
    std::ifstream shipped(StagedSample() / "Config" / "SystemSetting.ini");
    std::string settings((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>());
    settings = std::regex_replace(settings, std::regex("GameServer=.*"),
                                  "GameServer=127.0.0.1:" + std::to_string(echo.Port()));
    persistent.Write("SystemSetting.ini", settings);
    const CorvaneTest::LogCapture log;

    PlayOptions options;
    options.gameFolder = StagedSample();
    options.frames = 20;
    options.deltaTime = 0.02f;
    options.persistent = persistent.Path();
    std::ostringstream err;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(Corvane::App::Play(options, err), 0) << err.str();

    // 20 frames of 0.02 s waited out in real time.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(380));
    EXPECT_EQ(log.Count(engine::LogType::Log, "game server says    hello from the sample"), 1);
    EXPECT_TRUE(echo.WaitForConnections(1));
}

} // namespace
