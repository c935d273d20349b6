// Scene loading for the Lua program: a warning per request, the scene's own shadow settings after asynchronous
// loads only, and a full collect of the asset cache after every scene unload.
#include "tests/asset/asset_test_support.h"

#include "scene/scene_load_manager.h"

#include "core/game_system_setting.h"
#include "core/host_service_manager.h"

#include "engine/catalog/resources.h"
#include "engine/pipeline/configurable_pipeline_asset.h"
#include "engine/render/render_pipeline_asset.h"
#include "engine/scene.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using Corvane::Asset::SceneInstance;
using Corvane::Common::HostServiceManager;
using Corvane::SceneManagement::SceneLoadManager;
using engine::LogType;

constexpr const char* SETTINGS = "[GAME]\nSettingVersion=1\n"
                                 "[SCENE.Forest.SHADOW.CASCADE]\nCascadeCount=2\nShadowDistance=80\n"
                                 "[SCENE.Cave.SHADOW.CASCADE]\nShadowDistance=15\n"
                                 "[SCENE.Broken.SHADOW.CASCADE]\nCascadeCount=2.5\nShadowDistance=30\n";

class SceneLoadManagerTest : public CorvaneTest::AssetWorld {
protected:
    SceneLoadManagerTest()
    {
        folders.shipped.Write("Config/SystemSetting.ini", SETTINGS);
        // The file names differ from the scene names: the section follows the name the engine reports.
        folders.shipped.Write("Assets/Scenes/forest.scene", R"({"name": "Forest", "roots": [{"name": "Tree"}]})");
        folders.shipped.Write("Assets/Scenes/cave.scene", R"({"name": "Cave", "roots": []})");
        folders.shipped.Write("Assets/Scenes/plain.scene", R"({"name": "Plain", "roots": []})");
        folders.shipped.Write("Assets/Scenes/broken.scene", R"({"name": "Broken", "roots": []})");
        HostServiceManager::Register(std::make_shared<Corvane::GameSystemSetting>());
        HostServiceManager::Register(std::make_shared<SceneLoadManager>());
        pipeline.SetShadowCascadeCount(4);
        pipeline.SetShadowDistance(50);
        engine::QualitySettings::SetRenderPipeline(&pipeline);
        m_log.Clear();
    }

    SceneLoadManager& Loads() const { return *SceneLoadManager::Get(); }

    // Loads asynchronously and runs the frame that completes it.
    std::shared_ptr<SceneInstance> LoadAsync(const std::string& path, SceneLoadManager::LoadedCallback callback = {})
    {
        std::shared_ptr<SceneInstance> loaded;
        Loads().LoadSceneAsync(path, true, [&, callback](const std::shared_ptr<SceneInstance>& scene) {
            loaded = scene;
            if (callback)
                callback(scene);
        });
        Frame();
        return loaded;
    }

    engine::ConfigurablePipelineAsset pipeline;
};

TEST_F(SceneLoadManagerTest, IsInItsSlotAndSubscribesOnce)
{
    EXPECT_EQ(Loads().ServiceType(), 4);
    EXPECT_EQ(HostServiceManager::Get<SceneLoadManager>(4), &Loads());
    Loads().Initialize(); // again: still one collect per unload
    auto scene = Assets().LoadScene("Assets/Scenes/plain.scene", true);
    const int before = engine::Resources::GetUnloadUnusedAssetsCount();
    engine::SceneManager::UnloadScene(*scene->GetScene());
    EXPECT_EQ(engine::Resources::GetUnloadUnusedAssetsCount(), before + 1);
    HostServiceManager::Unregister(4);
    auto other = Assets().LoadScene("Assets/Scenes/cave.scene", true);
    engine::SceneManager::UnloadScene(*other->GetScene());
    EXPECT_EQ(engine::Resources::GetUnloadUnusedAssetsCount(), before + 1);
}

TEST_F(SceneLoadManagerTest, AnAsynchronousLoadAppliesTheScenesShadowSettingsAfterTheCallback)
{
    int cascadeInCallback = -1;
    auto forest = LoadAsync("Assets/Scenes/forest.scene", [&](const std::shared_ptr<SceneInstance>& scene) {
        ASSERT_NE(scene->GetScene(), nullptr);
        cascadeInCallback = pipeline.GetShadowCascadeCount();
    });
    ASSERT_NE(forest, nullptr);
    EXPECT_EQ(cascadeInCallback, 4); // the callback still sees the previous settings
    EXPECT_EQ(pipeline.GetShadowCascadeCount(), 2);
    EXPECT_EQ(pipeline.GetShadowDistance(), 80.0f);
    // A scene without its own section leaves them; a section without a key sets that value to 0.
    LoadAsync("Assets/Scenes/plain.scene");
    EXPECT_EQ(pipeline.GetShadowCascadeCount(), 2);
    EXPECT_EQ(pipeline.GetShadowDistance(), 80.0f);
    LoadAsync("Assets/Scenes/cave.scene");
    EXPECT_EQ(pipeline.GetShadowCascadeCount(), 0);
    EXPECT_EQ(pipeline.GetShadowDistance(), 15.0f);
    EXPECT_EQ(m_log.Messages(LogType::Warning),
              (std::vector<std::string>{"Start async load scene Assets/Scenes/forest.scene.",
                                        "Start async load scene Assets/Scenes/plain.scene.",
                                        "Start async load scene Assets/Scenes/cave.scene."}));
}

TEST_F(SceneLoadManagerTest, ABlockingLoadLeavesTheShadowSettingsAndUnloadOnlyLogs)
{
    auto forest = Loads().LoadScene("Assets/Scenes/forest.scene", false);
    ASSERT_NE(forest->GetScene(), nullptr);
    EXPECT_EQ(forest->GetScene()->GetName(), "Forest");
    EXPECT_EQ(pipeline.GetShadowCascadeCount(), 4);
    Loads().UnloadScene("Assets/Scenes/forest.scene");
    EXPECT_TRUE(forest->GetScene()->IsLoaded());
    EXPECT_EQ(m_log.Messages(LogType::Warning),
              (std::vector<std::string>{"Start load scene Assets/Scenes/forest.scene.",
                                        "Start unload scene Assets/Scenes/forest.scene."}));
    // A replacing load unloads the forest: one full collect.
    const int before = engine::Resources::GetUnloadUnusedAssetsCount();
    Loads().LoadScene("Assets/Scenes/plain.scene", false);
    Frame();
    EXPECT_EQ(engine::Resources::GetUnloadUnusedAssetsCount(), before + 1);
}

TEST_F(SceneLoadManagerTest, FailuresAroundTheLoadLeaveTheSettingsConsistentAndNeverEscape)
{
    // A failing callback is logged; the scene loaded, so its settings still apply.
    LoadAsync("Assets/Scenes/forest.scene", [](const std::shared_ptr<SceneInstance>&) {
        throw std::runtime_error("callback failed");
    });
    EXPECT_EQ(m_log.Count(LogType::Exception, "callback failed"), 1);
    EXPECT_EQ(pipeline.GetShadowCascadeCount(), 2);

    // A value that is no integer: a warning naming the section, and neither value is applied.
    LoadAsync("Assets/Scenes/broken.scene");
    EXPECT_EQ(pipeline.GetShadowCascadeCount(), 2);
    EXPECT_EQ(pipeline.GetShadowDistance(), 80.0f);
    EXPECT_EQ(m_log.Count(LogType::Warning), 3);

    // A failed load reaches the callback without a scene and applies nothing.
    std::shared_ptr<SceneInstance> missing = LoadAsync("Assets/Scenes/none.scene");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->GetScene(), nullptr);
    EXPECT_EQ(pipeline.GetShadowCascadeCount(), 2);

    // Another pipeline, or none: the callback runs and the settings are left with one warning.
    engine::QualitySettings::SetRenderPipeline(nullptr);
    m_log.Clear();
    bool called = false;
    LoadAsync("Assets/Scenes/cave.scene", [&](const std::shared_ptr<SceneInstance>&) { called = true; });
    EXPECT_TRUE(called);
    EXPECT_EQ(m_log.Count(LogType::Warning), 2);
    EXPECT_EQ(pipeline.GetShadowDistance(), 80.0f);
}

} // namespace
