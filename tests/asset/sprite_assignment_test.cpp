// Sprite display components: key changes, blocking and asynchronous loads, missing keys and the counts they hold.
#include "tests/asset/asset_test_support.h"

#include "asset/asset_instance.h"
#include "asset/sprite_asset_assignment.h"

#include "engine/assets/sprite.h"
#include "engine/game_object.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/image.h"

namespace CorvaneTest {
namespace {

using Corvane::Asset::ImageSpriteAssetAssignment;
using Corvane::Asset::RendererSpriteAssetAssignment;

// Sets sprite keys on a display component and watches the image beside it: whether it is enabled,
// which sprite it shows, and how many counts remain on each sprite's entry. Asynchronous loads
// finish in Frame(), so the state before and after that call differs; in blocking mode the result
// is there at once.
class SpriteAssignmentTest : public AssetWorld {
protected:
    SpriteAssignmentTest()
    {
        StartServiceObject();
        folders.shipped.WritePng("Assets/Res/UI/red.png", 2, 2, engine::Color32(255, 0, 0, 255));
        folders.shipped.WritePng("Assets/Res/UI/blue.png", 2, 2, engine::Color32(0, 0, 255, 255));
        auto* object = engine::GameObject::Create("icon");
        m_image = object->AddComponent<engine::Image>();
        m_display = object->AddComponent<ImageSpriteAssetAssignment>();
    }

    // The entry of a sprite key as a blocking load finds it; the probe's own count is taken off and given back.
    int CountOf(const std::string& key)
    {
        // The blocking load adds one count. With one component showing the sprite the entry stands
        // at 2 and the result is 1; with no other holder it is 0.
        auto probe = Assets().LoadSprite(key);
        const int count = probe->Asset()->GetRefCount() - 1;
        probe->Dispose();
        return count;
    }

    engine::Image* m_image = nullptr;
    ImageSpriteAssetAssignment* m_display = nullptr;
};

TEST_F(SpriteAssignmentTest, AnAsynchronousKeyHidesTheImageUntilTheSpriteIsThere)
{
    m_display->SetSpritePath("UI/red.png");
    // Disabled while loading, so that the image is not drawn without its sprite.
    EXPECT_FALSE(m_image->IsEnabled());
    EXPECT_EQ(m_image->GetSprite(), nullptr);
    Frame();
    EXPECT_TRUE(m_image->IsEnabled());
    ASSERT_NE(m_image->GetSprite(), nullptr);
    EXPECT_EQ(m_image->GetSprite()->GetName(), "red");
    EXPECT_EQ(CountOf("UI/red.png"), 1);
    EXPECT_EQ(m_display->LoadingHandle()->ToString(), "Loading Sprite --> UI/red.png");
}

TEST_F(SpriteAssignmentTest, TheSameKeyAgainDoesNothing)
{
    m_display->SetSpritePath("UI/red.png");
    Frame();
    const auto handle = m_display->LoadingHandle();
    m_display->SetSpritePath("UI/red.png");
    // An unchanged handle shows that no second load was started, and the count of 1 that no second
    // reference was taken.
    EXPECT_EQ(m_display->LoadingHandle(), handle);
    EXPECT_TRUE(m_image->IsEnabled());
    EXPECT_EQ(CountOf("UI/red.png"), 1);
}

TEST_F(SpriteAssignmentTest, ATextureLoadsAsTheTextureBaseType)
{
    auto texture = Assets().LoadTexture("UI/red.png");
    ASSERT_NE(texture->GetTexture(), nullptr);
    EXPECT_EQ(texture->GetTexture()->GetWidth(), 2);
    // The same file was asked for as a texture, so the reference does not offer it as a sprite.
    EXPECT_EQ(texture->GetSprite(), nullptr);
}

TEST_F(SpriteAssignmentTest, TwoKeysInOneFrameApplyOnlyTheSecond)
{
    m_display->SetSpritePath("UI/red.png");
    // Replaces the first key before its load completes. The count of 0 for red shows that the
    // abandoned load leaves no reference behind.
    m_display->SetSpritePath("UI/blue.png");
    Frame();
    ASSERT_NE(m_image->GetSprite(), nullptr);
    EXPECT_EQ(m_image->GetSprite()->GetName(), "blue");
    EXPECT_EQ(CountOf("UI/red.png"), 0);
    EXPECT_EQ(CountOf("UI/blue.png"), 1);
}

TEST_F(SpriteAssignmentTest, AnEmptyKeyShowsTheImageEmptyAndGivesTheSpriteBack)
{
    m_display->SetSpritePath("UI/red.png");
    Frame();
    ASSERT_EQ(CountOf("UI/red.png"), 1);
    m_display->SetSpritePath("");
    // An empty key has nothing to wait for, so the image is enabled without a frame.
    EXPECT_TRUE(m_image->IsEnabled());
    EXPECT_EQ(m_image->GetSprite(), nullptr);
    EXPECT_EQ(CountOf("UI/red.png"), 0);
    // Null differs from empty: setting it hides and shows the display again.
    m_image->SetEnabled(false);
    m_display->SetSpritePath(std::nullopt);
    EXPECT_TRUE(m_image->IsEnabled());
    m_image->SetEnabled(false);
    // The key is already null, so this call changes nothing and the image stays disabled.
    m_display->SetSpritePath(std::nullopt);
    EXPECT_FALSE(m_image->IsEnabled());
}

// Keys that load nothing: a missing file, and one that leaves the game folder.
constexpr const char* UNLOADABLE_KEYS[] = {"UI/missing.png", "../outside.png"};

TEST_F(SpriteAssignmentTest, ABlockingComponentShowsItsSpriteAtOnceAndAMissingKeyEnabledAndEmpty)
{
    m_display->SetSync(true);
    for (const char* key : UNLOADABLE_KEYS) {
        // Each round starts from a shown sprite, so the failing key has something to clear and a
        // count to give back.
        m_display->SetSpritePath("UI/red.png");
        ASSERT_NE(m_image->GetSprite(), nullptr);
        EXPECT_TRUE(m_image->IsEnabled());
        m_display->SetSpritePath(key);
        EXPECT_TRUE(m_image->IsEnabled()) << key;
        EXPECT_EQ(m_image->GetSprite(), nullptr) << key;
        EXPECT_EQ(CountOf("UI/red.png"), 0) << key;
    }
}

TEST_F(SpriteAssignmentTest, AnAsynchronousMissingKeyStaysHidden)
{
    for (const char* key : UNLOADABLE_KEYS) {
        m_display->SetSpritePath(key);
        Frame();
        Frame();
        // Unlike in blocking mode, a failed load never enables the image; two frames show that it
        // is not merely late.
        EXPECT_FALSE(m_image->IsEnabled()) << key;
        EXPECT_EQ(m_image->GetSprite(), nullptr) << key;
    }
}

TEST_F(SpriteAssignmentTest, DestroyingAShowingComponentGivesItsSpriteBack)
{
    m_display->SetSpritePath("UI/red.png");
    Frame();
    ASSERT_EQ(CountOf("UI/red.png"), 1);
    // Destruction takes effect with the frame, and the component's teardown then gives back the
    // count.
    engine::Object::Destroy(m_display->GetGameObject());
    Frame();
    EXPECT_EQ(CountOf("UI/red.png"), 0);
}

TEST_F(SpriteAssignmentTest, ALoadThatCompletesAfterItsComponentIsGoneGivesItsReferenceBackAtOnce)
{
    // An earlier load of the same operation completes first and destroys the component in that same pump, before
    // its teardown could cancel the component's own load.
    auto earlier = Assets().LoadSpriteAsync("UI/blue.png");
    // This handler belongs to the load that was started first, so it runs before the component's
    // own completion.
    earlier->OnComplete.Add([this](Corvane::Asset::AssetAsyncLoadHandle&) { engine::Object::Destroy(m_display); });
    m_display->SetSpritePath("UI/blue.png");
    // Kept by the test because the component can no longer be asked for it after the frame.
    auto handle = m_display->LoadingHandle();
    Frame();
    // The finished load has no owner left, so its handle must have dropped the reference;
    // otherwise the count would stay at 1.
    EXPECT_EQ(handle->AssetRef(), nullptr);
    EXPECT_EQ(CountOf("UI/blue.png"), 0);
}

TEST_F(SpriteAssignmentTest, TheRendererComponentShowsItsSpriteInTheSpriteRenderer)
{
    auto* object = engine::GameObject::Create("world");
    auto* renderer = object->AddComponent<engine::SpriteRenderer>();
    auto* display = object->AddComponent<RendererSpriteAssetAssignment>();
    display->SetSpritePath("UI/blue.png");
    // The same hiding rule applies as for an image, with the renderer's enabled flag in its place.
    EXPECT_FALSE(renderer->IsEnabled());
    Frame();
    EXPECT_TRUE(renderer->IsEnabled());
    ASSERT_NE(renderer->GetSprite(), nullptr);
    EXPECT_EQ(renderer->GetSprite()->GetName(), "blue");
}

} // namespace
} // namespace CorvaneTest
