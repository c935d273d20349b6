// The asset classes as the Lua program uses them: load a template, instantiate it, recycle the instance.
#include "tests/lua/lua_test_support.h"

#include "asset/asset_reference.h"
#include "asset/auto_recycle.h"
#include "asset/sprite_asset_assignment.h"

#include "engine/assets/sprite.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui/image.h"

using namespace Corvane;
using namespace CorvaneTest;

namespace {

// Takes assets through their life as a script sees it: load by path, use, give back. Most results
// are left in Lua globals, which outlive the chunk that set them, and are then read from C++.
// References that a test loads are released with Dispose, and instances made from Lua go back
// through Recycle. The files are written before the base class sets up, so they are in place when
// the host starts.
class AssetLuaTest : public LuaAssetHostTest {
protected:
    void SetUp() override
    {
        folders.shipped.Write("Assets/Res/UI/Badge.template", R"({"name": "Badge", "components": []})");
        folders.shipped.Write("Assets/Res/Text/Hello.txt", "hello");
        // The duration of 2 is read back from Lua in the effect test, which shows that the
        // template's field reached the component.
        folders.shipped.Write("Assets/Res/Fx/Spark.template",
                              R"({"name": "Spark", "components": [{"type": "AutoRecycle", "fields": {"destroyDuration": 2.0}}]})");
        LuaAssetHostTest::SetUp();
    }
};

TEST_F(AssetLuaTest, ATemplateIsLoadedInstantiatedAndRecycledFromLua)
{
    // IsFinished is read right after the load with no frame stepped, so the load has to be
    // complete on return. The name and position are stored before Recycle, after which badge is no
    // longer used.
    Lua().DoString("local assets = Corvane.Asset.AssetService.Get()\n"
                   "local template = assets:LoadGameObject('UI/Badge.template')\n"
                   "finished = template.IsFinished\n"
                   "badge = template:Instantiate(Engine.Vector3(1, 2, 3))\n"
                   "name, position = badge.name, badge.transform.position\n"
                   "Corvane.Asset.AssetService.Recycle(badge)\n"
                   "template:Dispose()",
                   "assets");

    EXPECT_EQ(Lua().Get<std::string>("name"), "Badge(Clone)");
    EXPECT_TRUE(Eval<bool>("return position == Engine.Vector3(1, 2, 3)"));
    EXPECT_TRUE(Lua().Get<bool>("finished"));
}

TEST_F(AssetLuaTest, EveryFormOfTheReferenceIsReachable)
{
    // Asking a template for a material, mesh or shader gives nil and raises no error. A reference
    // made without loading is unfinished and differs from a loaded one. The parent is compared
    // before the instance is recycled.
    Lua().DoString("local assets = Corvane.Asset.AssetService.Get()\n"
                   "local template = assets:LoadGameObject('UI/Badge.template')\n"
                   "parent = Engine.GameObject.Create('Parent')\n"
                   "badge = template:Instantiate(Engine.Vector3(1, 0, 0), Engine.Quaternion.identity, parent.transform)\n"
                   "typed = template:GetMaterial() == nil and template:GetMesh() == nil and template:GetShader() == nil\n"
                   "local empty = Corvane.Asset.AssetReference()\n"
                   "equal = template:Equals(template) and not empty:Equals(template) and not empty.IsFinished\n"
                   "parented = badge.transform.parent == parent.transform\n"
                   "Corvane.Asset.AssetService.Recycle(badge)\n"
                   "template:Dispose()",
                   "forms");

    EXPECT_TRUE(Lua().Get<bool>("typed"));
    EXPECT_TRUE(Lua().Get<bool>("equal"));
    EXPECT_TRUE(Lua().Get<bool>("parented"));
}

TEST_F(AssetLuaTest, TextAssetsAndExistenceAreReachable)
{
    // The text is copied to a local before Dispose, so the comparison does not depend on the
    // released reference. Exist takes the same kind of path as the load and answers false for a
    // missing file.
    EXPECT_TRUE(Eval<bool>("local assets = Corvane.Asset.AssetService.Get()\n"
                           "local ref = assets:LoadTextAsset('Text/Hello.txt')\n"
                           "local text = ref:GetTextAsset().text; ref:Dispose()\n"
                           "return text == 'hello' and assets:Exist('Text/Hello.txt') and not assets:Exist('Text/No.txt')"));
}

// Apply reaches the component's own form through the base class: the image shows the sprite given, or none.
TEST_F(AssetLuaTest, LuaAppliesASpriteToASpriteComponent)
{
    engine::GameObject* object = engine::GameObject::Create("Icon");
    engine::Image* image = object->AddComponent<engine::Image>();
    // Set with its derived type, although Apply is called on it as a method of the base class.
    Lua().Set("display", object->AddComponent<Asset::ImageSpriteAssetAssignment>());
    engine::Texture2D texture(4, 4);
    // Declared after the texture it was created from, so it is destroyed first.
    const std::unique_ptr<engine::Sprite> sprite =
        engine::Sprite::Create(&texture, engine::Rect(0, 0, 4, 4), engine::Vector2(0.5f, 0.5f));
    // Lua gets a bare pointer here; the unique_ptr stays the owner, so the sprite has to outlive
    // its use by the script.
    Lua().Set("sprite", sprite.get());

    // Switched off first, so that the check below proves that Apply enables the image.
    image->SetEnabled(false);
    Lua().DoString("display:Apply(sprite)", "apply");
    EXPECT_TRUE(image->IsEnabled());
    EXPECT_EQ(image->GetSprite(), sprite.get());

    // Switched off again, or the result of the first Apply would satisfy the check. Applying nil
    // clears the sprite but still enables the image.
    image->SetEnabled(false);
    Lua().DoString("display:Apply(nil)", "apply");
    EXPECT_TRUE(image->IsEnabled());
    EXPECT_EQ(image->GetSprite(), nullptr);
}

TEST_F(AssetLuaTest, LuaDrivesASelfRecyclingEffect)
{
    const auto spark = Asset::AssetService::Get()->LoadGameObject("Fx/Spark.template");
    // A Ref tests false once its object is gone, so it can still be asked after the effect has
    // been recycled.
    const engine::Ref<engine::GameObject> instance(spark->Instantiate(nullptr, false));
    // Stops the test here on failure, because the next line dereferences the instance.
    ASSERT_TRUE(instance);
    Lua().Set("effect", instance->GetComponent<Asset::AutoRecycle>());

    // The mode is set to MANUAL and the duration read before Stop, since Stop gives the object
    // back.
    Lua().DoString("local modes = Corvane.Asset.AutoRecycle.SelfDestroy\n"
                   "effect.SelfDestroyMode = modes.MANUAL\n"
                   "manual = effect.SelfDestroyMode == modes.MANUAL and effect.DestroyDuration == 2\n"
                   "effect:Stop()",
                   "effect");
    // One frame is far less than the duration of 2 s, so the instance cannot have gone by running
    // out its time.
    engine::Engine::Step(FRAME);

    EXPECT_TRUE(Lua().Get<bool>("manual"));
    // Nothing to wait for: Stop gave the effect back at once.
    EXPECT_FALSE(instance);
    spark->Dispose();
}

TEST_F(AssetLuaTest, AMissingAssetGivesAFailedReferenceWithNothingInIt)
{
    // A failed load still returns a reference, finished and without an object, so the caller tests
    // its content and disposes it as usual.
    EXPECT_TRUE(Eval<bool>("local ref = Corvane.Asset.AssetService.Get():LoadGameObject('UI/None.template')\n"
                           "local empty = ref.IsFinished and ref:GetGameObject() == nil; ref:Dispose(); return empty"));
}

} // namespace
