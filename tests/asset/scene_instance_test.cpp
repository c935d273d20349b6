// Scene loads through the asset service: blocking, asynchronous with its callback, and the one full collect.
#include "tests/asset/asset_test_support.h"

#include "engine/catalog/resources.h"
#include "engine/scene.h"

namespace CorvaneTest {
namespace {

using Corvane::Asset::SceneInstance;

// Writes one scene with two root objects and loads it by blocking and asynchronous calls, reading
// the result from the SceneInstance that each load yields. Destroying that instance is about
// collecting unused assets: the loaded scene itself stays.
class SceneInstanceTest : public AssetWorld {
protected:
    SceneInstanceTest()
    {
        folders.shipped.Write("Assets/Scenes/Main.scene", R"({"name": "Main", "roots": [{"name": "Camera"}, {"name": "Canvas"}]})");
    }
};

TEST_F(SceneInstanceTest, ABlockingLoadHasTheSceneOnReturnAndTheKeyIsUsedAsGiven)
{
    auto scene = Assets().LoadScene("Assets/Scenes/Main.scene", false);
    ASSERT_NE(scene->GetScene(), nullptr);
    EXPECT_EQ(scene->GetScene()->GetName(), "Main");
    EXPECT_EQ(scene->GetScene()->GetRootCount(), 2u);
    // The blocking load also makes the scene the active one.
    EXPECT_EQ(&engine::SceneManager::GetActiveScene(), scene->GetScene());
    // No "Assets/" is put in front of a scene key, so the shortened path finds nothing. The caller
    // still gets an instance, with a null scene.
    EXPECT_EQ(Assets().LoadScene("Scenes/Main.scene", true)->GetScene(), nullptr);
}

TEST_F(SceneInstanceTest, TheAsyncCallbackFindsTheSceneAlreadyStored)
{
    std::shared_ptr<SceneInstance> seen;
    engine::Scene* sceneAtCallback = nullptr;
    Assets().LoadSceneAsync("Assets/Scenes/Main.scene", true, [&](const std::shared_ptr<SceneInstance>& loaded) {
        seen = loaded;
        // Saved inside the callback, because a look after the frame could not tell whether the
        // scene was stored before or after the call.
        sceneAtCallback = loaded->GetScene();
    });
    // The callback never runs inside the starting call; it takes a frame.
    EXPECT_FALSE(seen);
    Frame();
    ASSERT_TRUE(seen);
    ASSERT_NE(sceneAtCallback, nullptr);
    EXPECT_EQ(sceneAtCallback->GetName(), "Main");
}

TEST_F(SceneInstanceTest, DestroyRunsOneFullCollectAndKeepsTheScene)
{
    auto scene = Assets().LoadScene("Assets/Scenes/Main.scene", true);
    // The counter may already have a value, so the test compares against it and not against zero.
    const int before = engine::Resources::GetUnloadUnusedAssetsCount();
    scene->Destroy();
    // A repeated Destroy must not start a second collect.
    scene->Destroy();
    EXPECT_EQ(engine::Resources::GetUnloadUnusedAssetsCount(), before + 1);
    ASSERT_NE(scene->GetScene(), nullptr);
    EXPECT_TRUE(scene->GetScene()->IsLoaded());
}

} // namespace
} // namespace CorvaneTest
