// The statistics service: its counters, their text output and the tab-separated "stat.log".
#include "core/stat_service.h"

#include "core/errors.h"
#include "core/host_service_manager.h"
#include "tests/support/game_folder.h"
#include "tests/support/log_capture.h"

#include "engine/engine.h"
#include "engine/tween_engine.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace {

using Corvane::Common::HostServiceManager;
using Corvane::Common::StatService;
using Stat = StatService::StatName;

// Drives the statistics service both through the host service registry and as a plain local
// object. The folders member is built with the fixture, so the engine's data paths already lead to
// temporary folders when a test body creates a service. Log records need Initialize before them
// and Destroy after them to be read back from the file. The counters need neither call and are
// read through Output.
class StatServiceTest : public ::testing::Test {
protected:
    std::string StatLog() const { return folders.persistent.Read("stat.log"); }

    CorvaneTest::DataFolders folders;
};

TEST_F(StatServiceTest, IsRegisteredInSlot1AndStartsAnEmptyStatLog)
{
    // Old content makes the later check prove that the log is emptied, not merely created.
    folders.persistent.Write("stat.log", "120\tAssetDump\tfrom the last run\t\n");

    HostServiceManager::Register(std::make_shared<StatService>());

    ASSERT_NE(StatService::Get(), nullptr);
    EXPECT_EQ(HostServiceManager::TryGetAtIndex<StatService>(1), StatService::Get());
    // Tells an emptied file from a missing one, which comparing the text alone might not do.
    ASSERT_TRUE(folders.persistent.Exists("stat.log"));
    EXPECT_EQ(StatLog(), "");
}

TEST_F(StatServiceTest, RecordsCarryTheFrameAndTabSeparatedFieldsAndReachTheFileAtDestroy)
{
    StatService stats;
    stats.Initialize();
    // These 120 steps account for the 120 that starts every expected record, provided the frame
    // count is 0 when the loop begins.
    for (int frame = 0; frame < 120; ++frame)
        engine::Engine::Step(CorvaneTest::FRAME);

    stats.LogStat("AssetDump", "Texture", "");
    // An empty optional, a null pointer and an empty string all give an empty last field. The tab
    // before it is still written, so each line keeps its four fields.
    stats.LogStat("AssetDump", "Material", std::optional<std::string>());
    stats.LogStat("Counts", "assets", 42);
    stats.LogStat("Counts", "ratio", 0.5);
    stats.LogStat("Counts", "nothing", nullptr);
    stats.Destroy();

    EXPECT_EQ(StatLog(), "120\tAssetDump\tTexture\t\n"
                         "120\tAssetDump\tMaterial\t\n"
                         "120\tCounts\tassets\t42\n"
                         "120\tCounts\tratio\t0.5\n"
                         "120\tCounts\tnothing\t\n");
}

TEST_F(StatServiceTest, OutputListsTheTenCountersWithTheTweenEnginesPlayingCount)
{
    StatService stats;
    stats.Increase(Stat::TCP_RECEIVED, 1024);
    stats.Increase(Stat::TCP_RECEIVED, 24);
    stats.Increase(Stat::IN_POOL_GO, -3);
    stats.Set(Stat::TOTAL_RENDERERS_TO_CULL, 7);
    stats.Set(Stat::ACTIVE_TWEEN, 99); // replaced by the tween engine's count
    // Compared as a difference, because the count belongs to the whole tween engine and earlier
    // tests may have raised it. One Output call must add exactly one clear.
    const int clearsBefore = engine::TweenEngine::GetClearCachedTweensCount();

    std::string text = "before\n";
    stats.Output(text);

    EXPECT_EQ(engine::TweenEngine::GetClearCachedTweensCount(), clearsBefore + 1);
    EXPECT_EQ(text, fmt::format("before\n"
                                "Tcp Received : 1048\n"
                                "Tcp Sent : 0\n"
                                "Asset Bundle : 0\n"
                                "Asset : 0\n"
                                "In Used GO : 0\n"
                                "In Pool GO : -3\n"
                                "Active Tween Count : {0}\n"
                                "Mvvm Change : 0\n"
                                "Static Cull Count : 0\n"
                                "Total Renderers To Cull : 7\n",
                                engine::TweenEngine::TotalPlayingTweens()));
}

TEST_F(StatServiceTest, ANameOutsideTheTenCountersIsAnIndexError)
{
    StatService stats;
    // Valid indexes run from 0 to 9, so these are the values just below, just above and further
    // above the range.
    for (const int index : {-1, 10, 11}) {
        SCOPED_TRACE(index);
        EXPECT_THROW(stats.Increase(static_cast<Stat>(index), 1), Corvane::IndexOutOfRangeException);
        EXPECT_THROW(stats.Set(static_cast<Stat>(index), 1), Corvane::IndexOutOfRangeException);
    }
    std::string text;
    stats.Output(text);
    // Position 0 means the text starts with this line, so the rejected calls left the first
    // counter at 0.
    EXPECT_EQ(text.find("Tcp Received : 0\n"), 0u);
}

TEST_F(StatServiceTest, AStatLogThatCannotBeOpenedFailsInitializeAndLogsNothing)
{
    // A folder where the file should be.
    std::filesystem::create_directories(folders.persistent.Path() / "stat.log");
    // Has to listen before Register, because the failed open is reported during that call. The
    // service stays registered all the same.
    CorvaneTest::LogCapture log;

    HostServiceManager::Register(std::make_shared<StatService>());

    EXPECT_EQ(log.Count(engine::LogType::Exception), 1);
    StatService* stats = StatService::Get();
    ASSERT_NE(stats, nullptr);
    stats->LogStat("AssetDump", "Texture", "");
    stats->Increase(Stat::TCP_SENT, 5); // the counters still work
    HostServiceManager::Unregister(1);
    EXPECT_TRUE(std::filesystem::is_directory(folders.persistent.Path() / "stat.log"));
}

} // namespace
