// What start-up does for the asset layer: the asset service at the first stage, the sprite service once the online
// services are ready, and the instantiation budget from the settings.
#include "asset/asset_service.h"
#include "asset/sprite_asset_service.h"

#include "core/host_service_manager.h"
#include "core/start_up/app_start_up.h"
#include "core/start_up/static_service_initializer.h"
#include "tests/lua/lua_test_support.h"

#include "engine/application.h"
#include "engine/engine.h"
#include "engine/game_object.h"

#include "tests/support/game_folder.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace CorvaneTest {
namespace {

using Corvane::Common::HostServiceManager;

class StartUpAssetsTest : public ::testing::Test {
protected:
    void Boot(const std::string& game)
    {
        m_folders.shipped.Write("Config/SystemSetting.ini", "[GAME]\nSettingVersion=1\nMode=Development\n" + game);
        m_folders.shipped.WriteStartUpAssets();
        CorvaneTest::PackTestProgram(m_folders.shipped.Path() / "BuiltInData");
        Corvane::StaticServiceInitializer::RegisterHooks();
        engine::Application::AddLoadStageHook(engine::LoadStage::AfterAssembliesLoaded, [this] {
            m_assetsAtStage1 = HostServiceManager::TryGetAtIndex<Corvane::Asset::AssetService>(3) != nullptr;
        });
        engine::BootOptions options;
        options.buildFirstScene = [](engine::Scene&) {
            engine::GameObject::Create("AppStartUp")->AddComponent<Game::AppStartUp>();
        };
        engine::Engine::Boot(std::move(options));
        for (int i = 0; i < 3; ++i)
            engine::Engine::Step(FRAME);
    }

    ~StartUpAssetsTest() override { engine::Engine::Shutdown(); }

    DataFolders m_folders;
    bool m_assetsAtStage1 = false;
};

TEST_F(StartUpAssetsTest, RegistersTheAssetServicesAndHandsOverTheBudget)
{
    Boot("MaxInstantiateDuration=0.25\n");
    EXPECT_TRUE(m_assetsAtStage1);
    ASSERT_NE(Corvane::Asset::AssetService::Get(), nullptr);
    EXPECT_FLOAT_EQ(Corvane::Asset::AssetService::Get()->SingleFrameMaxInstantiateDuration(), 0.25f);
    EXPECT_NE(Corvane::Asset::SpriteAssetService::Get(), nullptr);
    EXPECT_NE(Corvane::Asset::AssetService::Get()->PoolRootNode(), nullptr);
}

TEST_F(StartUpAssetsTest, AnAbsentBudgetIsZero)
{
    Boot("");
    EXPECT_FLOAT_EQ(Corvane::Asset::AssetService::Get()->SingleFrameMaxInstantiateDuration(), 0.0f);
}

} // namespace
} // namespace CorvaneTest
