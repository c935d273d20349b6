// What start-up does for scenes and rendering: the scene and render types before any document loads, the render
// feature service first once the online services are ready, the scene-loading service, and the render-pipeline
// settings of the quality the Lua program picks.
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

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace CorvaneTest {
namespace {

using Corvane::Common::HostServiceManager;

class StartUpRenderTest : public ::testing::Test {
protected:
    // The test program's quality selector answers "Medium".
    void Boot()
    {
        m_folders.shipped.Write("Config/SystemSetting.ini", "[GAME]\nSettingVersion=1\nMode=Development\n");
        PackTestProgram(m_folders.shipped.Path() / "BuiltInData");
        Corvane::StaticServiceInitializer::RegisterHooks();
        engine::BootOptions options;
        options.buildFirstScene = [](engine::Scene&) {
            engine::GameObject::Create("AppStartUp")->AddComponent<Game::AppStartUp>();
        };
        engine::Engine::Boot(std::move(options));
        for (int i = 0; i < 3; ++i)
            engine::Engine::Step(FRAME);
    }

    ~StartUpRenderTest() override { engine::Engine::Shutdown(); }

    DataFolders m_folders;
    LogCapture m_log;
};

TEST_F(StartUpRenderTest, TheQualitysPipelineSettingsBecomeTheActivePipeline)
{
    m_folders.shipped.Write("Assets/Settings/Pipeline-Medium.asset",
                            R"({"type": "ConfigurablePipelineAsset", "shadowCascadeCount": 2, "shadowDistance": 70})");
    Boot();
    auto* pipeline = dynamic_cast<engine::ConfigurablePipelineAsset*>(engine::QualitySettings::GetRenderPipeline());
    ASSERT_NE(pipeline, nullptr);
    EXPECT_EQ(pipeline->GetShadowCascadeCount(), 2);
    EXPECT_EQ(pipeline->GetShadowDistance(), 70.0f);
    EXPECT_NE(Corvane::Render::RenderFeatureService::Get(), nullptr);
    EXPECT_NE(Corvane::SceneManagement::SceneLoadManager::Get(), nullptr);
    // Kept for the whole run: a full collect does not free it.
    Corvane::Asset::AssetService::Get()->FullCollect();
    EXPECT_EQ(engine::QualitySettings::GetRenderPipeline(), pipeline);
}

// Another kind of asset, or none at all: no pipeline, and the Lua program still starts. One boot per process.
class StartUpWithoutPipelineTest : public StartUpRenderTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(StartUpWithoutPipelineTest, NoPipelineIsSetAndTheProgramStillStarts)
{
    if (GetParam())
        m_folders.shipped.Write("Assets/Settings/Pipeline-Medium.asset", GetParam());
    Boot();
    EXPECT_EQ(engine::QualitySettings::GetRenderPipeline(), nullptr);
    EXPECT_NE(Corvane::LuaVM::Default(), nullptr);
    EXPECT_EQ(m_log.Count(engine::LogType::Exception), 0);
}

INSTANTIATE_TEST_SUITE_P(Assets, StartUpWithoutPipelineTest,
                         ::testing::Values(R"({"type": "VolumeProfile"})", static_cast<const char*>(nullptr)));

TEST_F(StartUpRenderTest, ASceneThatDrawsItsStaticMeshesLoadsThroughTheScenesService)
{
    m_folders.shipped.Write("Assets/Scenes/Yard.scene", R"({"name": "Yard", "roots": [
        {"name": "Cull", "components": [{"type": "CullMethod_FixedBound", "id": 1}]},
        {"name": "Static", "components": [{"type": "QuadtreeSpatial", "id": 2}]},
        {"name": "Arrangement", "components": [{"type": "SceneArrangement",
            "fields": {"spatial": {"ref": 2}, "cullMethod": {"ref": 1}}}]}]})");
    m_folders.shipped.Write("Assets/Settings/Pipeline-Medium.asset", R"({"type": "ConfigurablePipelineAsset"})");
    Boot();
    auto loaded = Corvane::SceneManagement::SceneLoadManager::Get()->LoadScene("Assets/Scenes/Yard.scene", true);
    ASSERT_NE(loaded->GetScene(), nullptr);
    EXPECT_EQ(m_log.Count(engine::LogType::Warning, "Start load scene Assets/Scenes/Yard.scene."), 1);
    engine::Engine::Step(FRAME);
    EXPECT_EQ(m_log.Count(engine::LogType::Error), 0);
}

} // namespace
} // namespace CorvaneTest
