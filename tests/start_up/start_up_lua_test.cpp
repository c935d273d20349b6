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

class StartUpLuaTest : public LuaHostTest {
protected:
    void SetUp() override
    {
        folders.shipped.Write("Config/SystemSetting.ini", "[GAME]\nSettingVersion=1\nMode=Shipping\n");
        engine::DeviceInfo::Current().processorFrequency = 2400;
        engine::DeviceInfo::Current().graphicsDeviceName = "Test GPU";
        StaticServiceInitializer::RegisterHooks();
    }

    void TearDown() override { engine::Engine::Shutdown(); }

    void BootAndRun(int frames)
    {
        engine::BootOptions options;
        options.buildFirstScene = [](engine::Scene&) {
            engine::GameObject::Create("AppStartUp")->AddComponent<Game::AppStartUp>();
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
};

TEST_F(StartUpLuaTest, TheQualityIsAskedOnceBeforeTheProgramStartsAndTicks)
{
    BootAndRun(5);

    const std::vector<std::string> trace = TraceLines();
    ASSERT_GE(trace.size(), 2u);
    EXPECT_THAT(std::vector<std::string>(trace.begin(), trace.begin() + 2),
                ElementsAre("quality 2400 Test GPU", "init function"));
    EXPECT_EQ(LinesStartingWith("quality").size(), 1u);
    EXPECT_EQ(engine::TweenEngine::GetTweenersCapacity(), 500);
    // The second half ran in the first frame; each later frame ticked the Lua program.
    EXPECT_EQ(Eval<int>("return _ServiceManager.GetService(2).tickCount"), 4);
}

TEST_F(StartUpLuaTest, WithoutAQualitySelectorTheProgramIsNotStarted)
{
    WriteHotfix("PreRequest.lua", "require 'base.ServiceManager'; require 'service.TickService'\n"
                                  "return { init = function() Started = true end }");
    BootAndRun(3);

    EXPECT_EQ(log.Count(engine::LogType::Exception, "The Lua program has no Global_QualitySelector."), 1);
    EXPECT_TRUE(Eval<bool>("return Started == nil"));
    EXPECT_NE(engine::TweenEngine::GetTweenersCapacity(), 500);
}

} // namespace
