// The sample game's assets load through the asset layer: its template, sprite and scene, by key and by GUID.
#include "tests/asset/asset_test_support.h"

#include "asset/asset_instance.h"
#include "asset/template_asset_instance.h"

#include "engine/catalog/catalog.h"
#include "engine/assets/sprite.h"
#include "engine/scene.h"
#include "engine/ui/image.h"

#include <cstdlib>
#include <filesystem>

namespace CorvaneTest {
namespace {

using Corvane::Asset::AssetReference;
using Status = Corvane::Asset::AssetRefObject::AssetStatus;

// Points the engine's catalog at the sample game on disk in place of the fixture's own folders,
// then loads its assets as a game would. Each test ends by requiring an empty log of errors and
// warnings, so a broken reference inside an asset fails even when the load itself succeeds.
class SampleAssetsTest : public AssetWorld {
protected:
    SampleAssetsTest()
    {
        // The variable lets the tests run from any directory; without it, the current directory
        // has to be the source root.
        const char* source = std::getenv("CORVANE_SOURCE_DIR");
        m_sample = std::filesystem::path(source != nullptr ? source : ".") / "sample";
        engine::Catalog::Open(m_sample.string());
    }

    // Call this last in a test, since it sees only what has been logged so far.
    void ExpectNothingLogged() const
    {
        EXPECT_TRUE(m_log.Messages(engine::LogType::Error).empty());
        EXPECT_TRUE(m_log.Messages(engine::LogType::Warning).empty());
    }

    std::filesystem::path m_sample;
};

TEST_F(SampleAssetsTest, TheBadgeTemplateIsPooledAndShowsTheBadgeSprite)
{
    // Checked first so that a wrong source directory fails with its path and not as a failed load.
    ASSERT_TRUE(std::filesystem::exists(m_sample / "Assets/catalog.json")) << m_sample;
    auto badge = Assets().LoadGameObject("UI/Badge.template");
    ASSERT_EQ(badge->Asset()->Status(), Status::DONE);
    // A pool exists only if the template carries the pool marker.
    EXPECT_TRUE(std::dynamic_pointer_cast<Corvane::Asset::TemplateAssetInstance>(badge->Asset())->Pool());
    engine::GameObject* instance = badge->Instantiate(nullptr, false);
    ASSERT_NE(instance, nullptr);
    ASSERT_NE(instance->GetComponent<engine::Image>(), nullptr);
    engine::Sprite* sprite = instance->GetComponent<engine::Image>()->GetSprite();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetRect(), engine::Rect(0.0f, 0.0f, 16.0f, 16.0f));
    // Recycled before the log is checked, so that a complaint about the give-back counts too.
    Corvane::Asset::AssetService::Recycle(instance);
    ExpectNothingLogged();
}

TEST_F(SampleAssetsTest, TheTemplateLoadsByItsGuidToo)
{
    // The reference takes a GUID in place of a key, and GetGameObject returns the loaded template
    // with no separate load call.
    auto byGuid = std::make_shared<AssetReference>("c0ffee00c0ffee00c0ffee00c0ffee00");
    ASSERT_NE(byGuid->GetGameObject(), nullptr);
    EXPECT_EQ(byGuid->GetGameObject()->GetName(), "Badge");
    ExpectNothingLogged();
}

TEST_F(SampleAssetsTest, TheMainSceneLoadsWithItsSign)
{
    auto scene = Assets().LoadScene("Assets/Scenes/Main.scene", false);
    ASSERT_NE(scene->GetScene(), nullptr);
    EXPECT_EQ(scene->GetScene()->GetRootCount(), 2u);
    ExpectNothingLogged();
}

} // namespace
} // namespace CorvaneTest
