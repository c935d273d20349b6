// `Play` called in this process on the staged sample, to watch what happens around the quit.
#include "app/play_command.h"

#include "core/file_storage.h"
#include "tests/support/game_folder.h"
#include "tests/support/log_capture.h"

#include "engine/application.h"
#include "engine/log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

fs::path StagedSample()
{
    const char* dir = std::getenv("CORVANE_BINARY_DIR");
    return (dir ? fs::path(dir) : fs::current_path()) / "sample-game";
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

    Corvane::App::PlayOptions options;
    options.gameFolder = StagedSample();
    options.frames = 2;
    options.persistent = persistent.Path();
    std::ostringstream err;
    EXPECT_EQ(Corvane::App::Play(options, err), 0) << err.str();
    engine::Log::RemoveThreadedListener(listener);

    EXPECT_EQ(savedAtGameExit, std::optional<bool>(true));
}

} // namespace
