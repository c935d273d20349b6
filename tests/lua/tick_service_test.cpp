// The tick service: Tick and LateTick of the Lua program's service 2, the resolution watch, failing ticks.
#include "tests/lua/lua_test_support.h"

#include "lua/tick_service.h"

#include "core/errors.h"

#include "engine/screen.h"

#include <gmock/gmock.h>

using namespace Corvane;
using namespace CorvaneTest;
using ::testing::HasSubstr;

namespace {

// Drives the C++ tick service frame by frame by calling Update and LateUpdate directly, and reads
// the counters that its Lua counterpart keeps. Update compares the screen with the size last seen,
// reports a change to the listeners and then ticks Lua. The host must be started before the
// service is initialised, because the service binds to the Lua program's own tick service.
class TickServiceTest : public LuaHostTest {
protected:
    void SetUp() override
    {
        // The screen is reached through static calls and keeps what an earlier test set, so each
        // test begins from a known size before the service first looks.
        engine::Screen::SetResolution(1920, 1080);
        m_host = StartHost();
        m_ticks.Initialize();
    }

    int Count(const char* field) const
    {
        return Eval<int>(std::string("return _ServiceManager.GetService(2).") + field);
    }

    std::shared_ptr<LuaVM> m_host;
    LuaUtil::TickService m_ticks;
};

TEST_F(TickServiceTest, UpdateTicksAndLateUpdateLateTicks)
{
    m_ticks.Update();
    m_ticks.Update();
    m_ticks.LateUpdate();

    EXPECT_EQ(Count("tickCount"), 2);
    EXPECT_EQ(Count("lateTickCount"), 1);
}

TEST_F(TickServiceTest, ASwappedResolutionIsReportedOnceBeforeThatFramesTick)
{
    std::vector<std::pair<int, int>> changes;
    // No tick count can be -1, so this value would show that the handler never ran.
    int ticksBeforeChange = -1;
    m_ticks.ResolutionChanged().Add([&](LuaUtil::Resolution r) {
        changes.emplace_back(r.width, r.height);
        ticksBeforeChange = Count("tickCount");
    });

    m_ticks.Update();
    // Swapping the sides keeps their sum and product, so only a comparison side by side notices
    // it.
    engine::Screen::SetResolution(1080, 1920);
    m_ticks.Update();
    m_ticks.Update();

    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{1080, 1920}}));
    // The first Update makes the count 1. The second reports the change before ticking, so the
    // handler still reads 1.
    EXPECT_EQ(ticksBeforeChange, 1);
    EXPECT_EQ(Count("tickCount"), 3);
}

TEST_F(TickServiceTest, AChangeOfOneSideAloneIsAResolutionChange)
{
    // From 1920x1080 the first case changes only the width and the second only the height.
    const std::pair<int, int> cases[] = {{1280, 1080}, {1280, 720}};
    std::vector<std::pair<int, int>> changes;
    m_ticks.ResolutionChanged().Add([&](LuaUtil::Resolution r) { changes.emplace_back(r.width, r.height); });

    for (const auto& [width, height] : cases) {
        engine::Screen::SetResolution(width, height);
        m_ticks.Update();
    }

    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{1280, 1080}, {1280, 720}}));
}

TEST_F(TickServiceTest, ARefreshRateChangeAloneIsNoResolutionChange)
{
    int changes = 0;
    m_ticks.ResolutionChanged().Add([&](LuaUtil::Resolution) { ++changes; });

    // Adding to the current rate makes sure the value really differs.
    engine::Screen::SetRefreshRate(engine::Screen::GetRefreshRate() + 30);
    m_ticks.Update();

    EXPECT_EQ(changes, 0);
}

TEST_F(TickServiceTest, AFailingTickIsLoggedWithItsTracebackAndTheNextFrameTicksAgain)
{
    Lua().Set("FailTick", true);
    EXPECT_NO_THROW(m_ticks.Update());
    Lua().Set("FailTick", false);
    m_ticks.Update();

    const std::vector<engine::LogEntry> entries = log.Entries();
    ASSERT_EQ(log.Count(engine::LogType::Exception), 1);
    const auto failure = std::find_if(entries.begin(), entries.end(),
                                      [](const engine::LogEntry& e) { return e.type == engine::LogType::Exception; });
    EXPECT_THAT(failure->message, HasSubstr("tick failed on purpose"));
    EXPECT_THAT(failure->stackTrace, HasSubstr("service/TickService.lua"));
    // Two updates give 2, so the failing tick had been counted before it raised.
    EXPECT_EQ(Count("tickCount"), 2);
}

TEST_F(TickServiceTest, RestartFailsWithoutTheLuaTickService)
{
    Lua().DoString("_ServiceManager.services[2] = nil", "remove");

    // A second service is needed because SetUp initialised m_ticks while the Lua service was still
    // there.
    LuaUtil::TickService ticks;
    EXPECT_THROW(ticks.Initialize(), InvalidOperationException);
}

} // namespace
