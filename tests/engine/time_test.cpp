// Frame time: what one Step advances, the time scale, and the stopwatch.
#include "engine/engine.h"
#include "engine/time.h"

#include "tests/engine/engine_test_support.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(Time, StepAdvancesFrameDeltasAndGameTime)
{
    struct Case {
        float dt;
        float scale;
        float delta;
        double time;
        float unscaledTime;
    };
    // Cumulative: each case is one more frame.
    const std::vector<Case> cases = {
        {0.5f, 1.0f, 0.5f, 0.5, 0.5f},
        {0.5f, 2.0f, 1.0f, 1.5, 1.0f},
        {0.25f, 0.0f, 0.0f, 1.5, 1.25f},
        {-1.0f, 1.0f, 0.0f, 1.5, 1.25f}, // a negative step counts as zero
    };
    EXPECT_EQ(Time::GetFrameCount(), 0);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        Time::SetTimeScale(c.scale);
        Engine::Step(c.dt);
        EXPECT_EQ(Time::GetFrameCount(), static_cast<std::int64_t>(i + 1));
        EXPECT_FLOAT_EQ(Time::GetDeltaTime(), c.delta) << i;
        EXPECT_FLOAT_EQ(Time::GetUnscaledDeltaTime(), std::max(c.dt, 0.0f)) << i;
        EXPECT_DOUBLE_EQ(Time::GetTimeAsDouble(), c.time) << i;
        EXPECT_FLOAT_EQ(Time::GetTime(), static_cast<float>(c.time)) << i;
        EXPECT_FLOAT_EQ(Time::GetUnscaledTime(), c.unscaledTime) << i;
    }
}

TEST(Time, SmoothDeltaTimeMovesAFifthOfTheWayEachFrame)
{
    EXPECT_EQ(Time::GetSmoothDeltaTime(), 0.0f);
    struct Case {
        float dt;
        float scale;
        float smooth;
    };
    // Cumulative: each case is one more frame.
    const std::vector<Case> cases = {
        {0.5f, 1.0f, 0.5f},           // the first frame sets it
        {0.5f, 1.0f, 0.5f},           // a steady delta stays
        {1.5f, 1.0f, 0.7f},           // 0.5 + (1.5 - 0.5) / 5
        {0.7f, 0.0f, 0.56f},          // the scaled delta: 0.7 + (0 - 0.7) / 5
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        Time::SetTimeScale(cases[i].scale);
        Engine::Step(cases[i].dt);
        EXPECT_FLOAT_EQ(Time::GetSmoothDeltaTime(), cases[i].smooth) << i;
    }
    // A paused clock ends at 0 exactly, not at the smallest float a fifth of which rounds to nothing.
    for (int i = 0; i < 1000 && Time::GetSmoothDeltaTime() != 0.0f; ++i)
        Engine::Step(0.5f);
    EXPECT_EQ(Time::GetSmoothDeltaTime(), 0.0f);
}

TEST(Time, NegativeTimeScaleIsRefused)
{
    CorvaneTest::LogCapture log;
    Time::SetTimeScale(0.5f);
    Time::SetTimeScale(-1.0f);
    EXPECT_EQ(Time::GetTimeScale(), 0.5f);
    EXPECT_EQ(log.Messages(LogType::Error).size(), 1u);
}

TEST(Stopwatch, AccumulatesOnlyWhileRunning)
{
    Stopwatch watch;
    EXPECT_FALSE(watch.IsRunning());
    EXPECT_EQ(watch.ElapsedSeconds(), 0.0);
    watch.Start();
    EXPECT_TRUE(watch.IsRunning());
    watch.Stop();
    const double stopped = watch.ElapsedSeconds();
    EXPECT_GE(stopped, 0.0);
    EXPECT_EQ(watch.ElapsedSeconds(), stopped) << "a stopped watch does not move";
    watch.Start();
    EXPECT_GE(watch.ElapsedSeconds(), stopped);
    watch.Reset();
    EXPECT_FALSE(watch.IsRunning());
    EXPECT_EQ(watch.ElapsedMilliseconds(), 0);
    EXPECT_TRUE(Stopwatch::StartNew().IsRunning());
    EXPECT_GE(Time::GetRealtimeSinceStartup(), 0.0);
}
