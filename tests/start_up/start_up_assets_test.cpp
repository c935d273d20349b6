// What start-up does for the asset layer and what rests on it: the asset service at the first stage, the sprite
// service once the online services are ready, the instantiation budget from the settings; the scene and render
// services, and the render-pipeline settings of the quality the Lua program picks (the test program answers
// "Medium").
#include "asset/asset_service.h"
#include "asset/sprite_asset_service.h"

#include "core/host_service_manager.h"
#include "core/start_up/app_start_up.h"
#include "core/start_up/static_service_initializer.h"
#include "render/render_feature_service.h"
#include "scene/scene_load_manager.h"
#include "tests/lua/lua_test_support.h"

#include "engine/application.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/pipeline/configurable_pipeline_asset.h"
#include "engine/render/render_pipeline_asset.h"

#include "tests/support/game_folder.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace CorvaneTest {
namespace {

using Corvane::Common::HostServiceManager;

// Boots the engine on temporary game folders and checks what start-up leaves in the asset, scene
// and render services. Boot writes the settings and the packed Lua program, registers the start-up
// hooks, adds the start-up component to the first scene and steps three frames; a test then reads
// the services' state and the captured log. A test writes its own asset files before calling Boot,
// because start-up reads them while it runs. The destructor shuts the engine down.
class StartUpAssetsTest : public ::testing::Test {
protected:
    // The text is appended to the open [GAME] section, so its lines become keys of that section,
    // and each needs its own line end.
    void Boot(const std::string& game)
    {
        m_folders.shipped.Write("Config/SystemSetting.ini", "[GAME]\nSettingVersion=1\nMode=Development\n" + game);
        m_folders.shipped.WriteStartUpAssets();
        CorvaneTest::PackTestProgram(m_folders.shipped.Path() / "BuiltInData");
        Corvane::StaticServiceInitializer::RegisterHooks();
        // Added after RegisterHooks, so it runs behind the start-up's own hook for the same stage
        // and sees what that hook registered at index 3.
        engine::Application::AddLoadStageHook(engine::LoadStage::AfterAssembliesLoaded, [this] {
            m_assetsAtStage1 = HostServiceManager::TryGetAtIndex<Corvane::Asset::AssetService>(3) != nullptr;
        });
        engine::BootOptions options;
        options.buildFirstScene = [](engine::Scene&) {
            engine::GameObject::Create("AppStartUp")->AddComponent<Game::AppStartUp>();
        };
        engine::Engine::Boot(std::move(options));
        // Boot alone brings just the first half of the start-up; the budget and the pipeline are
        // set by the second half, which needs a frame.
        for (int i = 0; i < 3; ++i)
            engine::Engine::Step(FRAME);
    }

    // The destructor's body runs before the members are destroyed, so the engine is down while the
    // folders and the log capture still exist.
    ~StartUpAssetsTest() override { engine::Engine::Shutdown(); }

    DataFolders m_folders;
    LogCapture m_log;
    // Starts false, so a hook that does not run fails the test as well.
    bool m_assetsAtStage1 = false;
};

TEST_F(StartUpAssetsTest, RegistersTheAssetServicesAndHandsOverTheBudget)
{
    Boot("MaxInstantiateDuration=0.25\n");
    EXPECT_TRUE(m_assetsAtStage1);
    // Asserted rather than expected, since the following lines go through the pointer.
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

TEST_F(StartUpAssetsTest, TheQualitysPipelineSettingsBecomeTheActivePipeline)
{
    m_folders.shipped.Write("Assets/Settings/Pipeline-Medium.asset",
                            R"({"type": "ConfigurablePipelineAsset", "shadowCascadeCount": 2, "shadowDistance": 70})");
    Boot("");
    // The cast gives null both when no pipeline is set and when it is of another type, so one
    // assertion covers both.
    auto* pipeline = dynamic_cast<engine::ConfigurablePipelineAsset*>(engine::QualitySettings::GetRenderPipeline());
    ASSERT_NE(pipeline, nullptr);
    EXPECT_EQ(pipeline->GetShadowCascadeCount(), 2);
    EXPECT_EQ(pipeline->GetShadowDistance(), 70.0f);
    EXPECT_NE(Corvane::Render::RenderFeatureService::Get(), nullptr);
    EXPECT_NE(Corvane::SceneManagement::SceneLoadManager::Get(), nullptr);
    // Kept for the whole run: a full collect does not free it.
    Corvane::Asset::AssetService::Get()->FullCollect();
    // Compares addresses: the same object must still be active, not an equal one loaded again.
    EXPECT_EQ(engine::QualitySettings::GetRenderPipeline(), pipeline);
}

TEST_F(StartUpAssetsTest, ASceneThatDrawsItsStaticMeshesLoadsThroughTheScenesService)
{
    m_folders.shipped.Write("Assets/Settings/Pipeline-Medium.asset", R"({"type": "ConfigurablePipelineAsset"})");
    // The arrangement finds its parts by id across the root objects: ref 2 is the QuadtreeSpatial
    // component, ref 1 the CullMethod_FixedBound component.
    m_folders.shipped.Write("Assets/Scenes/Yard.scene", R"({"name": "Yard", "roots": [
        {"name": "Cull", "components": [{"type": "CullMethod_FixedBound", "id": 1}]},
        {"name": "Static", "components": [{"type": "QuadtreeSpatial", "id": 2}]},
        {"name": "Arrangement", "components": [{"type": "SceneArrangement",
            "fields": {"spatial": {"ref": 2}, "cullMethod": {"ref": 1}}}]}]})");
    Boot("");
    auto loaded = Corvane::SceneManagement::SceneLoadManager::Get()->LoadScene("Assets/Scenes/Yard.scene", true);
    // No frame is stepped since LoadScene, so the scene must be there as soon as the call returns.
    ASSERT_NE(loaded->GetScene(), nullptr);
    EXPECT_EQ(m_log.Count(engine::LogType::Warning, "Start load scene Assets/Scenes/Yard.scene."), 1);
    engine::Engine::Step(FRAME);
    // The log is not cleared after Boot, so this covers errors from start-up too.
    EXPECT_EQ(m_log.Count(engine::LogType::Error), 0);
}

// Another kind of asset, or none at all: no pipeline, and the Lua program still starts. One boot per process.
class StartUpWithoutPipelineTest : public StartUpAssetsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(StartUpWithoutPipelineTest, NoPipelineIsSetAndTheProgramStillStarts)
{
    // A null parameter means that the test writes no pipeline file.
    if (GetParam())
        m_folders.shipped.Write("Assets/Settings/Pipeline-Medium.asset", GetParam());
    Boot("");
    EXPECT_EQ(engine::QualitySettings::GetRenderPipeline(), nullptr);
    EXPECT_NE(Corvane::LuaVM::Default(), nullptr);
    EXPECT_EQ(m_log.Count(engine::LogType::Exception), 0);
}

// The first value is a well-formed asset of another type, the second stands for the absent file;
// each runs as a test of its own.
INSTANTIATE_TEST_SUITE_P(Assets, StartUpWithoutPipelineTest,
                         ::testing::Values(R"({"type": "VolumeProfile"})", static_cast<const char*>(nullptr)));

} // namespace
} // namespace CorvaneTest
