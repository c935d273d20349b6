// The start-up sequence's Lua steps: the host and tick service registered, the quality asked once, then the start.
#include "tests/lua/lua_test_support.h"

#include "core/host_service_manager.h"
#include "core/start_up/app_start_up.h"
#include "core/start_up/static_service_initializer.h"

#include "engine/device_info.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/tween_engine.h"

#include <gmock/gmock.h>

using namespace Corvane;
using namespace CorvaneTest;
using ::testing::ElementsAre;

namespace {

// Runs the start-up sequence against a real Lua program and checks in which order it is asked and
// started, and how a broken program ends the sequence. SetUp writes the settings, fixes the device
// values and registers the hooks; BootAndRun then boots and steps the given number of frames. A
// test that needs another program writes its PreRequest.lua before booting. The results are read
// from the program's trace, the log, Lua globals and the outcome of the start-up component.
class StartUpLuaTest : public LuaHostTest {
protected:
    void SetUp() override
    {
        // In Shipping mode the in-game console is not registered, so these tests run without it.
        folders.shipped.Write("Config/SystemSetting.ini", "[GAME]\nSettingVersion=1\nMode=Shipping\n");
        folders.shipped.WriteStartUpAssets();
        // This number and the device name below return in the trace line "quality 2400 Test GPU".
        engine::DeviceInfo::Current().processorFrequency = 2400;
        engine::DeviceInfo::Current().graphicsDeviceName = "Test GPU";
        StaticServiceInitializer::RegisterHooks();
    }

    void TearDown() override { engine::Engine::Shutdown(); }

    // With zero frames the engine is booted but the second half of the start-up has not run yet.
    void BootAndRun(int frames)
    {
        engine::BootOptions options;
        // Keeps a reference to the component, through which Outcome reads the result later.
        options.buildFirstScene = [this](engine::Scene&) {
            startUp = engine::GameObject::Create("AppStartUp")->AddComponent<Game::AppStartUp>();
        };
        engine::Engine::Boot(std::move(options));
        for (int i = 0; i < frames; ++i)
            engine::Engine::Step(FRAME);
    }

    std::vector<std::string> LinesStartingWith(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& line : TraceLines()) {
            if (line.starts_with(prefix))
                found.push_back(line);
        }
        return found;
    }

    // Needs an earlier BootAndRun, since building the first scene sets startUp.
    Game::StartUpOutcome Outcome() const { return startUp->Outcome(); }

    engine::Ref<Game::AppStartUp> startUp;
};

TEST_F(StartUpLuaTest, TheQualityIsAskedOnceBeforeTheProgramStartsAndTicks)
{
    BootAndRun(5);

    const std::vector<std::string> trace = TraceLines();
    // Guards the range of two lines taken below; a shorter trace would be read past its end.
    ASSERT_GE(trace.size(), 2u);
    EXPECT_THAT(std::vector<std::string>(trace.begin(), trace.begin() + 2),
                ElementsAre("quality 2400 Test GPU", "init function"));
    EXPECT_EQ(LinesStartingWith("quality").size(), 1u);
    EXPECT_EQ(engine::TweenEngine::GetTweenersCapacity(), 500);
    // The second half ran in the first frame; each later frame ticked the Lua program.
    EXPECT_EQ(Eval<int>("return _ServiceManager.GetService(2).tickCount"), 4);
    EXPECT_EQ(Outcome(), Game::StartUpOutcome::Started);
}

TEST_F(StartUpLuaTest, TheOutcomeIsPendingUntilTheSecondHalfHasRun)
{
    BootAndRun(0);

    EXPECT_EQ(Outcome(), Game::StartUpOutcome::Pending);
    engine::Engine::Step(FRAME);
    EXPECT_EQ(Outcome(), Game::StartUpOutcome::Started);
}

// A program that did not load ends the start-up with one message, not with one per global it did not define.
TEST_F(StartUpLuaTest, AProgramThatFailsToLoadEndsTheStartUpWithOneMessage)
{
    WriteHotfix("PreRequest.lua", "local broken = \n");
    BootAndRun(3);

    const std::vector<engine::LogEntry> entries = log.Entries();
    std::vector<std::string> exceptions;
    for (const engine::LogEntry& entry : entries) {
        // Errors and exceptions go into one list in log order, so its size also shows that nothing
        // else was reported.
        if (entry.type == engine::LogType::Exception || entry.type == engine::LogType::Error)
            exceptions.push_back(entry.message);
    }
    ASSERT_EQ(exceptions.size(), 2u) << ::testing::PrintToString(exceptions);
    EXPECT_THAT(exceptions[0], ::testing::HasSubstr("PreRequest.lua.lua:2:"));
    EXPECT_EQ(exceptions[1], "The Lua program failed to load: it is not started.");
    // Null here shows that the sequence ended before the tick service was registered.
    EXPECT_EQ(Common::HostServiceManager::TryGetAtIndex<Common::IService>(
                  static_cast<int>(Common::HostServiceManager::ServiceType::TICK_SERVICE)),
              nullptr);
    EXPECT_EQ(Outcome(), Game::StartUpOutcome::Failed);
}

TEST_F(StartUpLuaTest, AFailingInitIsAFailedStartUp)
{
    // The selector answers nil, which start-up accepts, so it goes on to init. The assert stands
    // on the script's third line, hence the 3 in the expected message.
    WriteHotfix("PreRequest.lua", "require 'base.ServiceManager'; require 'service.TickService'\n"
                                  "function Global_QualitySelector() return nil end\n"
                                  "return { init = function() assert(false, 'init fails') end }");
    BootAndRun(2);

    EXPECT_EQ(log.Count(engine::LogType::Exception), 1);
    EXPECT_EQ(log.Messages(engine::LogType::Exception).front(), "PreRequest.lua.lua:3: init fails");
    EXPECT_EQ(Outcome(), Game::StartUpOutcome::Failed);
}

TEST_F(StartUpLuaTest, WithoutAQualitySelectorTheProgramIsNotStarted)
{
    // The init function leaves a mark in the global Started, which tells below whether it ran.
    WriteHotfix("PreRequest.lua", "require 'base.ServiceManager'; require 'service.TickService'\n"
                                  "return { init = function() Started = true end }");
    BootAndRun(3);

    EXPECT_EQ(log.Count(engine::LogType::Exception, "The Lua program has no Global_QualitySelector."), 1);
    EXPECT_TRUE(Eval<bool>("return Started == nil"));
    // A start-up that gets through sets 500; this one must end before that step.
    EXPECT_NE(engine::TweenEngine::GetTweenersCapacity(), 500);
    EXPECT_EQ(Outcome(), Game::StartUpOutcome::Failed);
}

} // namespace
