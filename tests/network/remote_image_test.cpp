// The remote image components, added and driven from Lua, against a loopback HTTP server: sprites from the cache with
// their pivot, the default sprite, stale downloads, ownership of what was downloaded, and the material component's
// one download at a time, aborts and textures it never leaves dangling.
#include "tests/network/network_test_support.h"
#include "tests/support/loopback_http_server.h"

#include "network/http_file_request.h"
#include "network/image_remote_sprite_asset_assignment.h"
#include "network/material_remote_texture_asset_assignment.h"

#include "engine/game_object.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/image.h"

#include <gmock/gmock.h>

using namespace Corvane;
using namespace CorvaneTest;
using Asset::ImageRemoteSpriteAssetAssignment;
using Asset::MaterialRemoteTextureAssetAssignment;
using engine::LogType;

namespace {

using namespace std::chrono_literals;

// Each served image has its own width (4, 2 or 8), so the tests tell which download is in place by
// width alone.
class RemoteImageTest : public NetworkLuaTest {
protected:
    void SetUp() override
    {
        NetworkLuaTest::SetUp();
        Network::HttpClient::HttpFileRequest::CacheFileExpireCheck();
        server.Set("/big.png", HttpReply::Ok(PngBytes(4, 4, engine::Color32(1, 2, 3, 255)), "image/png"));
        server.Set("/small.png", HttpReply::Ok(PngBytes(2, 2, engine::Color32(1, 2, 3, 255)), "image/png"));
        // The 200 ms delay leaves time to change the URL, or to disable or destroy the component,
        // while the request is in flight. Tests that check for a late result wait 300 ms or more,
        // to outlast it.
        server.Set("/slow.png", HttpReply::Slow(PngBytes(8, 8, engine::Color32(1, 2, 3, 255)), 200ms));
        Lua().Set("base", server.Url(""));
    }

    // Gives -1 when there is no sprite or the sprite has no texture, so a wait on a width can poll
    // this before anything has loaded.
    int WidthShown(engine::GameObject* object) const
    {
        const engine::Sprite* sprite = object->GetComponent<engine::Image>()->GetSprite();
        return sprite && sprite->GetTexture() ? sprite->GetTexture()->GetWidth() : -1;
    }

    LoopbackHttpServer server;
};

class RemoteSpriteTest : public RemoteImageTest {
protected:
    void SetUp() override
    {
        RemoteImageTest::SetUp();
        object = engine::GameObject::Create("Avatar");
        auto* image = object->AddComponent<engine::Image>();
        defaultTexture = std::make_unique<engine::Texture2D>(1, 1);
        // The default sprite is on the Image before the component is added, and it is the sprite
        // the tests expect to see again after an empty URL or a failure.
        defaultSprite = engine::Sprite::Create(defaultTexture.get(), engine::Rect(0, 0, 1, 1), engine::Vector2(0.5f, 0.5f));
        image->SetSprite(defaultSprite.get());
        Lua().Set("avatar", object);
        Lua().DoString("remote = Corvane.Asset.ImageRemoteSpriteAssetAssignment(avatar)", "add");
        component = object->GetComponent<ImageRemoteSpriteAssetAssignment>();
    }

    // The argument is the text of a Lua expression, not a bare URL. That lets a test pass "base ..
    // '/big.png'", "''" or "nil" through the same property setter that a game script uses.
    void Show(const std::string& path) { Lua().DoString("remote.SpriteRemotePath = " + path, "set"); }

    engine::Sprite* Shown() const { return object->GetComponent<engine::Image>()->GetSprite(); }

    engine::GameObject* object = nullptr;
    // Not owned: the pointer must not be used once a test has destroyed the component from Lua.
    ImageRemoteSpriteAssetAssignment* component = nullptr;
    // Declared before the sprite that refers to it: members are destroyed in reverse order, so the
    // sprite goes first.
    std::unique_ptr<engine::Texture2D> defaultTexture;
    std::unique_ptr<engine::Sprite> defaultSprite;
};

TEST_F(RemoteSpriteTest, ADownloadIsShownWithItsPivotAtTheLowerLeftCorner)
{
    Show("base .. '/big.png'");
    ASSERT_TRUE(StepUntil([&] { return WidthShown(object) == 4; }));

    const engine::Sprite* sprite = Shown();
    // Identity, not just equal size: the Image must show the very object that the component
    // reports as its download.
    EXPECT_EQ(sprite, component->DownloadedSprite());
    EXPECT_EQ(sprite->GetRect().width, 4.0f);
    EXPECT_EQ(sprite->GetRect().height, 4.0f);
    EXPECT_EQ(sprite->GetRect().x, 0.0f);
    EXPECT_EQ(sprite->GetPivot().x, 0.0f);
    EXPECT_EQ(sprite->GetPivot().y, 0.0f);
    EXPECT_EQ(Eval<std::string>("return remote.SpriteRemotePath"), server.Url("/big.png"));

    // Another component with the same URL is served from the cache.
    engine::GameObject* second = engine::GameObject::Create("Second");
    Lua().Set("second", second);
    Lua().DoString("Corvane.Asset.ImageRemoteSpriteAssetAssignment(second).SpriteRemotePath = base .. '/big.png'", "second");
    ASSERT_TRUE(StepUntil([&] { return WidthShown(second) == 4; }));
    // The count is still 1 although two components have shown the image, so the second one made no
    // request.
    EXPECT_EQ(server.Hits("/big.png"), 1);
}

TEST_F(RemoteSpriteTest, TheSameUrlTwiceStartsOneDownload)
{
    Show("base .. '/slow.png'");
    // Set again with no step in between, so the first download cannot have finished yet.
    Show("base .. '/slow.png'");
    ASSERT_TRUE(StepUntil([&] { return WidthShown(object) == 8; }));
    // Gives a second request, had one been started, some time to show up in the hit count.
    StepFor(50ms);

    EXPECT_EQ(server.Hits("/slow.png"), 1);
}

TEST_F(RemoteSpriteTest, AnEmptyUrlOrAFailureShowsTheDefaultSpriteAndFreesTheDownload)
{
    Show("base .. '/big.png'");
    ASSERT_TRUE(StepUntil([&] { return WidthShown(object) == 4; }));
    // These references test false once their object has been destroyed, which lets the test see
    // the release without touching freed memory.
    const engine::Ref<engine::Sprite> downloaded(Shown());
    const engine::Ref<engine::Texture2D> texture(Shown()->GetTexture());

    Show("''");
    // Checked without a step in between: the setter itself puts the default sprite back and frees
    // the old download.
    EXPECT_EQ(Shown(), defaultSprite.get());
    EXPECT_FALSE(downloaded);
    EXPECT_FALSE(texture);

    Show("base .. '/missing.png'");
    // A hit only shows that the request has reached the server. The 50 ms after it let the 404
    // come back and be handled before the sprite is checked.
    ASSERT_TRUE(StepUntil([&] { return server.Hits("/missing.png") == 1; }));
    StepFor(50ms);
    EXPECT_EQ(Shown(), defaultSprite.get());
}

TEST_F(RemoteSpriteTest, AnOlderDownloadNeverReplacesANewerUrl)
{
    struct Case {
        std::string then;
        int width; // of what is shown at the end: the default sprite is 1 wide
    };
    const Case cases[] = {{"base .. '/small.png'", 2}, {"''", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.then);
        // Clears the path left by the previous case, so both cases start from the default sprite.
        Show("nil");
        // The query differs per case ("?2", then "?1"), so the second pass has a URL that the
        // first cannot have put in the cache, and the download is slow again.
        Show("base .. '/slow.png?" + std::to_string(c.width) + "'");
        Show(c.then);
        // Outlasts the 200 ms reply. If the stale download were applied, the width would be 8
        // instead of 2 or 1.
        StepFor(350ms);
        EXPECT_EQ(WidthShown(object), c.width);
    }
}

TEST_F(RemoteSpriteTest, AReplacedDownloadIsDestroyedWithItsTexture)
{
    Show("base .. '/big.png'");
    ASSERT_TRUE(StepUntil([&] { return WidthShown(object) == 4; }));
    const engine::Ref<engine::Sprite> first(Shown());
    const engine::Ref<engine::Texture2D> firstTexture(Shown()->GetTexture());

    Show("base .. '/small.png'");
    ASSERT_TRUE(StepUntil([&] { return WidthShown(object) == 2; }));

    // The sprite and its texture are separate objects, so both are checked: freeing only the
    // sprite would leak a texture with each new URL.
    EXPECT_FALSE(first);
    EXPECT_FALSE(firstTexture);
}

TEST_F(RemoteSpriteTest, ADownloadEndingAfterTheComponentIsGoneChangesNothing)
{
    Show("base .. '/slow.png'");
    Lua().DoString("Engine.Object.Destroy(remote)", "remove");
    // One step lets the destruction take effect; from here on, component must not be used.
    engine::Engine::Step(0.01f);

    StepFor(350ms);

    EXPECT_EQ(Shown(), defaultSprite.get());
    // The hit shows that the request really went out, so the unchanged sprite is not just the
    // result of a download that never began.
    EXPECT_EQ(server.Hits("/slow.png"), 1);
}

// The renderer starts with a shared material owned by the fixture, so the tests can tell a change
// to the component's own material from a change to the shared one.
class RemoteTextureTest : public RemoteImageTest {
protected:
    void SetUp() override
    {
        RemoteImageTest::SetUp();
        // A marker value: finding it again in the component's material shows that the material was
        // copied from this one. 0.25 is exact in binary, so comparing with == is sound.
        shared.SetFloat("_Glossiness", 0.25f);
        object = engine::GameObject::Create("Board");
        renderer = object->AddComponent<engine::SpriteRenderer>();
        renderer->SetSharedMaterial(&shared);
        Lua().Set("board", object);
        Lua().DoString("remote = Corvane.Asset.MaterialRemoteTextureAssetAssignment(board)\n"
                       "remote.Property = '_MainTex'",
                       "add");
        component = object->GetComponent<MaterialRemoteTextureAssetAssignment>();
    }

    void Fetch(const std::string& path) { Lua().DoString("remote.TextureRemotePath = " + path, "set"); }

    // Reads the component's own material, not the shared one; -1 means that no texture is set.
    int WidthSet() const
    {
        const engine::Texture* texture = component->GetMaterial()->GetTexture("_MainTex");
        return texture ? texture->GetWidth() : -1;
    }

    engine::Material shared{"Standard"};
    engine::GameObject* object = nullptr;
    engine::SpriteRenderer* renderer = nullptr;
    MaterialRemoteTextureAssetAssignment* component = nullptr;
};

TEST_F(RemoteTextureTest, TheTextureGoesIntoTheRenderersOwnMaterialUncached)
{
    Fetch("base .. '/big.png'");
    ASSERT_TRUE(StepUntil([&] { return WidthSet() == 4; }));

    // The component works on a material of its own, and the renderer now uses that one. Other
    // users of the shared material would otherwise get the downloaded texture too.
    EXPECT_NE(component->GetMaterial(), &shared);
    EXPECT_EQ(renderer->GetSharedMaterial(), component->GetMaterial());
    EXPECT_EQ(shared.GetTexture("_MainTex"), nullptr);
    EXPECT_EQ(component->GetMaterial()->GetFloat("_Glossiness"), 0.25f);

    // The same URL again does nothing; another component fetches it anew.
    Fetch("base .. '/big.png'");
    engine::GameObject* other = engine::GameObject::Create("Other");
    other->AddComponent<engine::SpriteRenderer>();
    Lua().Set("other", other);
    Lua().DoString("local c = Corvane.Asset.MaterialRemoteTextureAssetAssignment(other)\n"
                   "c.Property = '_MainTex'; c.TextureRemotePath = base .. '/big.png'",
                   "other");
    auto* second = other->GetComponent<MaterialRemoteTextureAssetAssignment>();
    ASSERT_TRUE(StepUntil([&] { return second->DownloadedTexture() != nullptr; }));
    // One hit for each component and none for the repeated URL. The sprite component, by contrast,
    // serves a second component from its cache.
    EXPECT_EQ(server.Hits("/big.png"), 2);
}

TEST_F(RemoteTextureTest, AnEmptyPropertyDownloadsButSetsNothing)
{
    Lua().DoString("remote.Property = ''", "empty");
    Fetch("base .. '/big.png'");
    ASSERT_TRUE(StepUntil([&] { return component->DownloadedTexture() != nullptr; }));

    // The one name left is the float set in SetUp, so the texture was not stored under an empty
    // name either.
    EXPECT_EQ(component->GetMaterial()->GetPropertyNames(), std::vector<std::string>{"_Glossiness"});
}

TEST_F(RemoteTextureTest, DisablingTheComponentAbortsTheDownload)
{
    Fetch("base .. '/slow.png'");
    // One step with the URL set, so that the request is under way when the component is disabled.
    engine::Engine::Step(0.01f);

    component->SetEnabled(false);
    ASSERT_TRUE(StepUntil([&] { return log.Count(LogType::Warning, "Remote image request error : Request aborted.") == 1; }));

    EXPECT_EQ(WidthSet(), -1);
    // The URL stays: setting it again does nothing, another one fetches.
    Fetch("base .. '/slow.png'");
    // The component is still disabled here. Disabling ends the running download but does not keep
    // a new URL from being fetched.
    Fetch("base .. '/big.png'");
    ASSERT_TRUE(StepUntil([&] { return WidthSet() == 4; }));
}

TEST_F(RemoteTextureTest, ANewUrlInFlightWinsAndTheOldOneEndsQuietly)
{
    Fetch("base .. '/slow.png'");
    engine::Engine::Step(0.01f);
    Fetch("base .. '/small.png'");
    ASSERT_TRUE(StepUntil([&] { return WidthSet() == 2; }));
    // Long enough for the slow reply to have come in; an old texture applied late would change the
    // width from 2 to 8.
    StepFor(300ms);

    EXPECT_EQ(WidthSet(), 2);
    // A request replaced by a newer URL logs no warning, unlike one that is aborted by disabling
    // the component.
    EXPECT_TRUE(log.Messages(LogType::Warning).empty());
}

TEST_F(RemoteTextureTest, TheMaterialNeverKeepsADestroyedTexture)
{
    Fetch("base .. '/big.png'");
    ASSERT_TRUE(StepUntil([&] { return WidthSet() == 4; }));
    const engine::Ref<engine::Texture2D> first(component->DownloadedTexture());

    Fetch("base .. '/missing.png'");
    // Checked before any step: the setter destroys the old texture and empties the material's slot
    // at once, without waiting for the new request to succeed or fail.
    EXPECT_FALSE(first);
    EXPECT_EQ(WidthSet(), -1);
    ASSERT_TRUE(StepUntil([&] { return log.Count(LogType::Warning, "Remote image request error : HTTP/1.1 404 Not Found.") == 1; }));
    // After the failure the slot holds null, not a pointer to the texture that was destroyed
    // above.
    EXPECT_EQ(component->GetMaterial()->GetTexture("_MainTex"), nullptr);
    EXPECT_EQ(component->DownloadedTexture(), nullptr);
}

TEST_F(RemoteTextureTest, DeactivatingTheObjectMidDownloadLetsTheRequestGo)
{
    Fetch("base .. '/slow.png'");
    engine::Engine::Step(0.01f);

    object->SetActive(false);
    // The object stays inactive past the time of the slow reply, so the request has no active
    // component to finish in.
    StepFor(300ms);
    object->SetActive(true);
    // The component runs one download at a time, so a request still held from before the
    // deactivation would block this one and the wait below would fail.
    Fetch("base .. '/big.png'");

    ASSERT_TRUE(StepUntil([&] { return WidthSet() == 4; }));
}

// Uses the base fixture because the other two add an Image or a renderer to their object, and this
// one must have neither.
TEST_F(RemoteImageTest, TheMaterialComponentNeedsARenderer)
{
    Lua().Set("bare", engine::GameObject::Create("Bare"));

    // pcall returns false and the error text when the constructor raises. Had it succeeded,
    // message would be the component and its text would not contain the expected words.
    EXPECT_THAT(Eval<std::string>("local ok, message = pcall(Corvane.Asset.MaterialRemoteTextureAssetAssignment, bare)\n"
                                  "return tostring(message)"),
                ::testing::HasSubstr("needs a renderer"));
}

} // namespace
