// `Play` called in this process on the staged sample, to watch what happens around the quit.
#include "app/play_command.h"

#include "core/file_storage.h"
#include "tests/support/game_folder.h"
#include "tests/support/log_capture.h"
#include "tests/support/tcp_stub_server.h"

#include "engine/application.h"
#include "engine/log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

fs::path StagedSample()
{
    const char* dir = std::getenv("CORVANE_BINARY_DIR");
    return (dir ? fs::path(dir) : fs::current_path()) / "sample-game";
}

// Plays that many frames of the staged sample, in real time, with that persistent folder.
void PlayStagedSample(std::int64_t frames, const CorvaneTest::TempFolder& persistent)
{
    Corvane::App::PlayOptions options;
    options.gameFolder = StagedSample();
    options.frames = frames;
    options.persistent = persistent.Path();
    std::ostringstream err;
    EXPECT_EQ(Corvane::App::Play(options, err), 0) << err.str();
}

TEST(PlayTest, SavesPendingAtQuitAreWrittenBeforeTheRegistryTearsDown)
{
    ASSERT_TRUE(fs::exists(StagedSample() / "game.json")) << "the sample is staged by the build";
    CorvaneTest::TempFolder persistent;
    const std::string text(1 << 20, 's');
    // Queued as late as the start-up allows before the few frames run; large enough to be still in work at quit.
    engine::Application::AddLoadStageHook(engine::LoadStage::AfterSceneLoad,
                                          [&text] { LocalStorage::FileStorage("slot.dat").Save(text); });
    std::optional<bool> savedAtGameExit;
    const engine::LogListenerToken listener = engine::Log::AddThreadedListener([&](const engine::LogEntry& entry) {
        if (entry.message != "Game Exit!")
            return;
        std::optional<std::string> loaded;
        savedAtGameExit = LocalStorage::FileStorage("slot.dat").Load(loaded) && loaded == text;
    });

    PlayStagedSample(2, persistent);
    engine::Log::RemoveThreadedListener(listener);

    EXPECT_EQ(savedAtGameExit, std::optional<bool>(true));
}

TEST(PlayTest, TheSampleAsADevelopmentBuildAnswersARemoteCommand)
{
    ASSERT_TRUE(fs::exists(StagedSample() / "game.json")) << "the sample is staged by the build";
    CorvaneTest::TcpStubServer server;
    const CorvaneTest::TempFolder persistent;
    // The persistent copy of the settings, of the same version as the shipped one, names the server.
    std::ifstream shipped(StagedSample() / "Config" / "SystemSetting.ini");
    std::string settings((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>());
    settings = std::regex_replace(settings, std::regex("RemoteCmdHost=.*"), "RemoteCmdHost=127.0.0.1");
    settings = std::regex_replace(settings, std::regex("RemoteCmdPort=.*"),
                                  "RemoteCmdPort=" + std::to_string(server.Port()));
    persistent.Write("SystemSetting.ini", settings);
    const CorvaneTest::LogCapture log;
    const std::string body = R"({"body": {"cmd": "echo", "text": "from the test"}})";
    // Sent once the Lua host stands: the device report follows its registration.
    std::thread commander([&] {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (log.CountContaining(engine::LogType::Warning, "Engine:") == 0 &&
               std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        server.Send(0, std::string{static_cast<char>(body.size()), '\0'} + body);
    });

    PlayStagedSample(60, persistent);
    commander.join();

    // The game.json flag made it a development build; the sample's debug commands answered.
    EXPECT_TRUE(engine::Application::IsDevelopmentBuild());
    const std::string reply = std::string("\x02\x0D\x00", 3) + "from the test";
    ASSERT_TRUE(server.WaitForReceived(0, 3));
    EXPECT_TRUE(server.Received(0).ends_with(reply)) << server.Received(0);
    EXPECT_EQ(log.Count(engine::LogType::Warning, "REMOTE DEBUG RESPONSE : from the test"), 1);
}

} // namespace
