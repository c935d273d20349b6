// The asset classes as the Lua program uses them: load a template, instantiate it, recycle the instance.
#include "tests/lua/lua_test_support.h"

#include "asset/asset_async_load_handle.h"
#include "asset/asset_instance.h"
#include "asset/asset_reference.h"
#include "asset/auto_recycle.h"
#include "asset/sprite_asset_assignment.h"
#include "asset/sprite_asset_service.h"

#include "core/global_coroutine_runner_service.h"

#include "engine/assets/sprite.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/thread_pool.h"
#include "engine/ui/image.h"

#include <gmock/gmock.h>

using namespace Corvane;
using namespace CorvaneTest;
using ::testing::HasSubstr;

namespace {

// Runs Lua chunks against the asset service and checks the results from the host. Scripts leave
// their results in Lua globals, which the tests read back; values declared local are out of reach
// once the chunk ends. Asynchronous work needs frames: a chunk queues loads or instances, Frames
// lets the reads and the service's queue advance, and a later check looks at what the callbacks
// stored. References taken in Lua hold counts exactly as host ones do, so scripts recycle their
// instances and dispose their references. The derived fixture adds the services and files that the
// sprite and icon components need.
class AssetLuaTest : public LuaAssetHostTest {
protected:
    void SetUp() override
    {
        folders.shipped.Write("Assets/Res/UI/Badge.template", R"({"name": "Badge", "components": []})");
        folders.shipped.Write("Assets/Res/Text/Hello.txt", "hello");
        // The duration of 2.0 differs from the 1 that a component added by code starts with, so a
        // test can tell that the template's field was applied.
        folders.shipped.Write("Assets/Res/Fx/Spark.template",
                              R"({"name": "Spark", "components": [{"type": "AutoRecycle", "fields": {"destroyDuration": 2.0}}]})");
        // Maps the GUID b4d9e to the badge template. The tests that build a reference from a GUID
        // rely on this entry.
        folders.shipped.Write("Assets/catalog.json", R"({"b4d9e": "Assets/Res/UI/Badge.template"})");
        LuaAssetHostTest::SetUp();
        // Frames run the services' passes: the asset service works off its deferred queue.
        Common::HostServiceManager::InitializeServiceObject();
    }

    // `count` frames, each after the thread pool's finished reads have been handed over.
    static void Frames(int count)
    {
        // Tests state how many frames a load may take, such as 3 for a text file. Draining before
        // each step keeps that number independent of how quickly the worker threads happen to
        // read.
        for (int i = 0; i < count; ++i) {
            engine::ThreadPool::Drain();
            engine::Engine::Step(FRAME);
        }
    }
};

TEST_F(AssetLuaTest, ATemplateIsLoadedInstantiatedAndRecycledFromLua)
{
    // Name and position are copied out before Recycle, because the instance must not be used after
    // it has been given back. The template's reference is disposed last, after its instance.
    Lua().DoString("local assets = Corvane.Asset.AssetService.Get()\n"
                   "local template = assets:LoadGameObject('UI/Badge.template')\n"
                   "finished = template.IsFinished\n"
                   "badge = template:Instantiate(Engine.Vector3(1, 2, 3))\n"
                   "name, position = badge.name, badge.transform.position\n"
                   "Corvane.Asset.AssetService.Recycle(badge)\n"
                   "template:Dispose()",
                   "assets");

    // An instance takes the template's name with "(Clone)" added, as engine instances do.
    EXPECT_EQ(Lua().Get<std::string>("name"), "Badge(Clone)");
    EXPECT_TRUE(Eval<bool>("return position == Engine.Vector3(1, 2, 3)"));
    EXPECT_TRUE(Lua().Get<bool>("finished"));
}

// Giving back what is already gone does nothing, as it does from the host: no error, no count given back twice.
TEST_F(AssetLuaTest, RecyclingADestroyedObjectOrComponentDoesNothing)
{
    // The template, instance and transform are globals here, since the second chunk has to reach
    // the same dead objects.
    Lua().DoString("template = Corvane.Asset.AssetService.Get():LoadGameObject('UI/Badge.template')\n"
                   "badge = template:Instantiate(Engine.Vector3(0, 0, 0))\n"
                   "transform = badge.transform\n"
                   "Engine.Object.Destroy(badge)",
                   "destroy");
    // The destruction takes effect with the frame, which also returns the instance's count. The 1
    // that remains belongs to the template's own reference.
    Frames(1);
    const auto reference = Lua().Get<std::shared_ptr<Asset::AssetReference>>("template");
    ASSERT_EQ(reference->Asset()->GetRefCount(), 1);

    // Passes a destroyed object, a component of that object and nil. If any of them returned a
    // count again, the 1 checked above would fall and the template could be freed while still in
    // use.
    Lua().DoString("local Recycle = Corvane.Asset.AssetService.Recycle\n"
                   "Recycle(badge); Recycle(transform); Recycle(nil)",
                   "recycle");
    EXPECT_EQ(reference->Asset()->GetRefCount(), 1);
    EXPECT_EQ(log.Count(engine::LogType::Exception), 0);
    // Other values are still refused.
    EXPECT_FALSE(Eval<bool>("return (pcall(Corvane.Asset.AssetService.Recycle, 'badge'))"));
    // Gives back the last count, the one the global template reference has held throughout.
    Lua().DoString("template:Dispose()", "clean up");
}

// Only Dispose gives a count back: a reference the collector takes keeps it, so what the program still uses stays.
TEST_F(AssetLuaTest, AReferenceCollectedWithoutDisposeKeepsItsCount)
{
    folders.shipped.WritePng("Assets/Res/UI/red.png", 2, 2, engine::Color32(255, 0, 0, 255));
    // The do block ends the life of the local reference while the sprite stays in a global. Lua
    // runs finalizers in one collection and frees the memory in a later one, hence the two calls.
    Lua().DoString("do\n"
                   "  local ref = Corvane.Asset.AssetService.Get():LoadSprite('UI/red.png')\n"
                   "  sprite = ref:GetSprite()\n"
                   "end\n"
                   "collectgarbage(); collectgarbage()",
                   "drop");
    // Twelve steps of one second take the clock past the ten-second grace period, with the
    // service's sweep running in each frame. An entry without a count would be gone by then.
    for (int second = 0; second < 12; ++second)
        engine::Engine::Step(1.0f);
    EXPECT_TRUE(Eval<bool>("return Engine.Object.IsAlive(sprite)"));
}

TEST_F(AssetLuaTest, EveryFormOfTheReferenceIsReachable)
{
    // Covers the Instantiate form with a position, a rotation and a parent. It also asks a
    // template reference for a material, a mesh and a shader, which must come back as nil and not
    // raise an error. An empty reference neither equals the template's nor counts as finished.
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
    // The text is copied to a local before Dispose, because the asset may not be relied on once
    // the count is given back. Both Exist calls use short keys, so the key rule applies to them as
    // well.
    EXPECT_TRUE(Eval<bool>("local assets = Corvane.Asset.AssetService.Get()\n"
                           "local ref = assets:LoadTextAsset('Text/Hello.txt')\n"
                           "local text = ref:GetTextAsset().text; ref:Dispose()\n"
                           "return text == 'hello' and assets:Exist('Text/Hello.txt') and not assets:Exist('Text/No.txt')"));
}

// A reference gives its asset only as its own type; one by GUID loads on first use and forgets its GUID once
// disposed; references equal only themselves. Each case is a chunk that returns true.
TEST_F(AssetLuaTest, AReferenceDoesWhatItsReferenceSays)
{
    struct Case {
        const char* name;
        const char* code;
    };
    // The GUID case loads inside GetGameObject, and after Dispose the GUID is empty, so a further
    // call returns nil instead of loading again. In the pool case InitPool on an empty reference
    // runs outside pcall, so an error there would fail the chunk. The early-result case runs no
    // frame between the request and the read, which keeps the handle unfinished. The true passed
    // to find switches off Lua patterns, so the dots in the messages match literally.
    const std::vector<Case> cases = {
        {"a text asset",
         "local ref = assets:LoadTextAsset('Text/Hello.txt')\n"
         "local other = ref:GetSprite() or ref:GetTexture() or ref:GetTexture3D() or ref:GetMaterial()\n"
         "  or ref:GetGameObject() or ref:GetAudioClip() or ref:GetAnimationClip() or ref:GetMesh() or ref:GetShader()\n"
         "local ok = ref:GetTextAsset().text == 'hello' and ref:GetObject() == ref:GetTextAsset() and other == nil\n"
         "  and ref:ToString() ~= 'Not loaded' and tostring(ref) == ref:ToString()\n"
         "ref:Dispose(); return ok"},
        {"any type", "local ref = assets:LoadUnknownAsset('Text/Hello.txt')\n"
                     "local ok = ref:GetTextAsset() ~= nil; ref:Dispose(); return ok"},
        {"by GUID",
         "local ref = Corvane.Asset.AssetReference('b4d9e')\n"
         "local before = ref:GUIDValid() and ref.AssetGUID == 'b4d9e' and not ref.IsFinished\n"
         "local loaded = ref:GetGameObject().name == 'Badge' and ref.IsFinished\n"
         "ref:Dispose()\n"
         "return before and loaded and ref:GetGameObject() == nil and not ref:GUIDValid() and ref.AssetGUID == ''"},
        {"empty",
         "local ref = Corvane.Asset.AssetReference()\n"
         "return not ref:GUIDValid() and ref.AssetGUID == '' and ref:GetObject() == nil and tostring(ref) == 'Not loaded'"},
        {"equality and hash",
         "local a, b = Corvane.Asset.AssetReference('b4d9e'), Corvane.Asset.AssetReference('b4d9e')\n"
         "return a:Equals(a) and not a:Equals(b) and not a:Equals(nil)\n"
         "  and math.type(a:GetHashCode()) == 'integer' and a:GetHashCode() == a:GetHashCode()"},
        {"a template without a pool marker refuses a pool",
         "local ref = assets:LoadGameObject('UI/Badge.template')\n"
         "local ok, message = pcall(ref.InitPool, ref, 'Badge', 1, 2); ref:Dispose()\n"
         "Corvane.Asset.AssetReference():InitPool('Badge', 1, 2)\n"
         "return not ok and message:find('Badge need add PoolCacheGO component.', 1, true) ~= nil"},
        {"a result asked for too early",
         "local handle = assets:LoadTextAsync('Text/Hello.txt')\n"
         "local ok, message = pcall(function() return handle.Result end)\n"
         "return not ok and message:find('Dont request result before load process is done.', 1, true) ~= nil\n"
         "  and not handle.IsDone and tostring(handle) == 'Load TextAsset Assets/Res/Text/Hello.txt'"},
    };
    // The cases use assets as a global, so this chunk has to run before the loop.
    Lua().DoString("assets = Corvane.Asset.AssetService.Get()", "assets");
    for (const Case& c : cases) {
        // Puts the case's name into a failure message; the line number alone would be the same for
        // all of them.
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Eval<bool>(c.code));
    }
}

// Apply reaches the component's own form through the base class: the image shows the sprite given, or none.
TEST_F(AssetLuaTest, LuaAppliesASpriteToASpriteComponent)
{
    // The assignment component displays through the Image on the same object, so the image is
    // added first.
    engine::GameObject* object = engine::GameObject::Create("Icon");
    engine::Image* image = object->AddComponent<engine::Image>();
    Lua().Set("display", object->AddComponent<Asset::ImageSpriteAssetAssignment>());
    // Lua is handed a bare pointer to the sprite, so sprite and texture stay owned here until the
    // last chunk has run. The sprite is declared after the texture and therefore destroyed before
    // it.
    engine::Texture2D texture(4, 4);
    const std::unique_ptr<engine::Sprite> sprite =
        engine::Sprite::Create(&texture, engine::Rect(0, 0, 4, 4), engine::Vector2(0.5f, 0.5f));
    Lua().Set("sprite", sprite.get());

    // Switched off beforehand so that the check below proves that Apply itself enabled the image.
    image->SetEnabled(false);
    Lua().DoString("display:Apply(sprite)", "apply");
    EXPECT_TRUE(image->IsEnabled());
    EXPECT_EQ(image->GetSprite(), sprite.get());

    // The same start for nil: Apply clears the sprite but still enables the image, so an empty
    // sprite does not mean a hidden component.
    image->SetEnabled(false);
    Lua().DoString("display:Apply(nil)", "apply");
    EXPECT_TRUE(image->IsEnabled());
    EXPECT_EQ(image->GetSprite(), nullptr);
}

TEST_F(AssetLuaTest, LuaDrivesASelfRecyclingEffect)
{
    const auto spark = Asset::AssetService::Get()->LoadGameObject("Fx/Spark.template");
    // The Ref turns false once the object is destroyed, which lets the test ask about the effect
    // afterwards without touching a dead pointer.
    const engine::Ref<engine::GameObject> instance(spark->Instantiate(nullptr, false));
    ASSERT_TRUE(instance);
    Lua().Set("effect", instance->GetComponent<Asset::AutoRecycle>());

    // Comparing the mode after setting it shows that the enum value survives the trip to the host
    // and back. The duration of 2 comes from the template's field.
    Lua().DoString("local modes = Corvane.Asset.AutoRecycle.SelfDestroy\n"
                   "effect.SelfDestroyMode = modes.MANUAL\n"
                   "manual = effect.SelfDestroyMode == modes.MANUAL and effect.DestroyDuration == 2\n"
                   "effect:Stop()",
                   "effect");
    // One frame is far shorter than the duration of 2 s, so the effect's disappearance must come
    // from Stop and not from a timer.
    engine::Engine::Step(FRAME);

    EXPECT_TRUE(Lua().Get<bool>("manual"));
    // Nothing to wait for: Stop gave the effect back at once.
    EXPECT_FALSE(instance);
    spark->Dispose();
}

TEST_F(AssetLuaTest, ALoadHandleCompletesIntoLuaAndARemovedHandlerIsNotCalled)
{
    // The second handler is a named local because Remove has to be given the same function that
    // was added; a second function with the same body would be another value. The first handler
    // checks with rawequal that it receives the very Lua object the script holds, not a new
    // wrapper around the same handle.
    Lua().DoString("handle = Corvane.Asset.AssetService.Get():LoadTextAsync('Text/Hello.txt')\n"
                   "local function late() lateCalled = true end\n"
                   "handle.OnComplete:Add(function(done)\n"
                   "  same = rawequal(done, handle)\n"
                   "  local ref = done.Result; text = ref:GetTextAsset().text; ref:Dispose()\n"
                   "end)\n"
                   "handle.OnComplete:Add(late)\n"
                   "removed = handle.OnComplete:Remove(late)",
                   "load");
    // Nothing has completed when the chunk returns, so the handlers added after the request still
    // come in time. These frames finish the load and call them.
    Frames(3);

    EXPECT_EQ(Lua().Get<std::string>("text"), "hello");
    EXPECT_TRUE(Lua().Get<bool>("same"));
    EXPECT_TRUE(Lua().Get<bool>("removed"));
    // The removed handler would have set this global, so nil means it did not run.
    EXPECT_TRUE(Lua().Get<interop::Value>("lateCalled").IsNil());
    EXPECT_TRUE(Eval<bool>("return handle.IsDone and handle.Progress == 1"));
}

// Result is read like Progress: before the load is done it raises, afterwards each read is one more reference.
TEST_F(AssetLuaTest, EachReadOfResultIsOneMoreReference)
{
    // Result is a property and raises when read, so the read is wrapped in a function for pcall to
    // catch. No frame has run since the request, which makes this read too early for certain.
    Lua().DoString("handle = Corvane.Asset.AssetService.Get():LoadTextAsync('Text/Hello.txt')\n"
                   "early, message = pcall(function() return handle.Result end)",
                   "early");
    EXPECT_FALSE(Lua().Get<bool>("early"));
    EXPECT_THAT(Lua().Get<std::string>("message"), HasSubstr("Dont request result before load process is done."));

    Frames(3);
    // Two reads in one statement must yield two separate references to the same text, each with a
    // count of its own and each to be disposed.
    Lua().DoString("first, second = handle.Result, handle.Result\n"
                   "texts = first:GetTextAsset().text .. second:GetTextAsset().text",
                   "reads");
    EXPECT_EQ(Lua().Get<std::string>("texts"), "hellohello");
    const auto handle = Lua().Get<std::shared_ptr<Asset::AssetAsyncLoadHandle>>("handle");
    // The count of 2 comes from the two reads alone, as the handle adds none itself. Disposing
    // both therefore brings it to 0 while the handle is still alive.
    EXPECT_EQ(handle->Asset()->GetRefCount(), 2);
    Lua().DoString("first:Dispose(); second:Dispose()", "dispose");
    EXPECT_EQ(handle->Asset()->GetRefCount(), 0);
}

TEST_F(AssetLuaTest, ACancelledLoadCallsNoHandler)
{
    // Cancel is set before any frame runs, so the load cannot have completed yet.
    Lua().DoString("local handle = Corvane.Asset.AssetService.Get():LoadTextAsync('Text/Hello.txt')\n"
                   "handle.OnComplete:Add(function() called = true end)\n"
                   "handle.Cancel = true",
                   "cancel");
    // The same three frames let the handler run in the test of a completed load, so a handler that
    // stays silent here was held back by the cancel and not by a lack of time.
    Frames(3);
    EXPECT_TRUE(Lua().Get<interop::Value>("called").IsNil());
}

// The loaded template's context is ready at once; the one by GUID waits for its load. Budget 0: one per frame, in
// queue order.
TEST_F(AssetLuaTest, InstantiateAsyncHandsEachInstanceToItsCallback)
{
    // Queues three contexts in this order: the loaded template at a position, the GUID reference
    // without a parent, and the loaded template under a parent. Callbacks append to made, so its
    // order shows the order of creation. The table and the parent are globals because the later
    // checks read them. The unwanted callback is a named local so that Remove can find it.
    Lua().DoString("template = Corvane.Asset.AssetService.Get():LoadGameObject('UI/Badge.template')\n"
                   "made = {}\n"
                   "local placed = template:InstantiateAsync(Engine.Vector3(1, 2, 3))\n"
                   "ready, label = placed:GetAssetReady(), tostring(placed)\n"
                   "placed.Callback:Add(function(instance) made[#made + 1] = instance end)\n"
                   "local function dropped() droppedCalled = true end\n"
                   "placed.Callback:Add(dropped)\n"
                   "removed = placed.Callback:Remove(dropped)\n"
                   "byGuid = Corvane.Asset.AssetReference('b4d9e')\n"
                   "local later = byGuid:InstantiateAsync(nil, false)\n"
                   "guidReady = later:GetAssetReady()\n"
                   "later.Callback:Add(function(instance) made[#made + 1] = instance end)\n"
                   "parent = Engine.GameObject.Create('Parent')\n"
                   "template:InstantiateAsync(Engine.Vector3(0, 1, 0), Engine.Quaternion.identity, parent.transform)\n"
                   "  .Callback:Add(function(instance) made[#made + 1] = instance end)",
                   "instantiate");
    EXPECT_TRUE(Lua().Get<bool>("ready"));
    // The GUID reference has only just started its load, so its context cannot be ready, unlike
    // the first one whose template was loaded before.
    EXPECT_FALSE(Lua().Get<bool>("guidReady"));
    EXPECT_EQ(Lua().Get<std::string>("label"), "Context : Corvane.Asset.TemplateAssetInstance");
    EXPECT_TRUE(Lua().Get<bool>("removed"));

    // One frame makes a single instance, although the third context uses a template that is loaded
    // as well.
    Frames(1);
    EXPECT_TRUE(Eval<bool>("return #made == 1 and made[1].transform.position == Engine.Vector3(1, 2, 3)"));
    // The one by GUID holds back the parented one behind it until its load is done.
    Frames(4);
    // The GUID instance must come second and the parented one third, even though the latter was
    // ready first. An instance made without a parent has nil there.
    EXPECT_TRUE(Eval<bool>("return #made == 3 and made[2].name == 'Badge(Clone)' and made[2].transform.parent == nil\n"
                           "  and made[3].transform.parent == parent.transform"));
    EXPECT_TRUE(Lua().Get<interop::Value>("droppedCalled").IsNil());

    // All three instances go back before the two references are disposed, so that no count on the
    // template is left over from this test.
    Lua().DoString("for _, instance in ipairs(made) do Corvane.Asset.AssetService.Recycle(instance) end\n"
                   "template:Dispose(); byGuid:Dispose()",
                   "clean up");
}

TEST_F(AssetLuaTest, ACancelledContextIsDroppedWithoutAnInstance)
{
    // Cancels a context whose template is already loaded. Without the cancel it would be due in
    // the first frame, so nothing but the flag can stop it.
    Lua().DoString("template = Corvane.Asset.AssetService.Get():LoadGameObject('UI/Badge.template')\n"
                   "local context = template:InstantiateAsync(Engine.Vector3(0, 0, 0))\n"
                   "context.Callback:Add(function() called = true end)\n"
                   "context.Cancel = true\n"
                   "cancelled = context.Cancel",
                   "cancel");
    Frames(2);
    EXPECT_TRUE(Lua().Get<bool>("cancelled"));
    EXPECT_TRUE(Lua().Get<interop::Value>("called").IsNil());
    // Skipping the callback is not enough: the cancelled context also has to leave the queue,
    // where it would otherwise hold up those behind it.
    EXPECT_EQ(Asset::AssetService::Get()->PendingInstantiateCount(), 0u);
    Lua().DoString("template:Dispose()", "clean up");
}

// The components of an instance as a game reaches them: looked up by class table or by name, then used.
class AssetComponentsLuaTest : public AssetLuaTest {
protected:
    void SetUp() override
    {
        AssetLuaTest::SetUp();
        // The coroutine runner and the sprite service are registered on top of the base fixture's
        // services, for the sprite and icon components of the portrait.
        Common::HostServiceManager::Register(std::make_shared<Common::GlobalCoroutineRunnerService>());
        Common::HostServiceManager::Register(std::make_shared<Asset::SpriteAssetService>());
        // The two files share a name but not a place: a sprite path of "UI/red.png" leads under
        // Assets/Res, while an icon path of "4/red.png" leads under UI/Icon.
        folders.shipped.WritePng("Assets/Res/UI/red.png", 2, 2, engine::Color32(255, 0, 0, 255));
        folders.shipped.WritePng("UI/Icon/4/red.png", 4, 4, engine::Color32(255, 0, 0, 255));
        // The slot's bone refers to id 2, the id given to the Badge child, so the slot is bound to
        // an object further down in the same template.
        folders.shipped.Write("Assets/Res/UI/Portrait.template", R"({"name": "Portrait",
            "components": [{"type": "Image"}, {"type": "ImageSpriteAssetAssignment"},
                           {"type": "SlotProvider", "fields": {"slots": [{"slotName": "Badge", "bone": {"ref": 2}}]}}],
            "children": [{"name": "Badge", "id": 2, "components": [{"type": "Image"}, {"type": "IconAssetAssignment"}]}]})");
    }
};

TEST_F(AssetComponentsLuaTest, AnInstancesComponentsAreReachedAndUsedFromLua)
{
    // The component is looked up by class table, by name and through its base class, and all three
    // must give the same Lua value, or state kept on one would be missing on another. Sync is set
    // before SpritePath, so the sprite is already in place when the same chunk reads it. If the
    // image were disabled, shown would hold false and not a name.
    Lua().DoString("template = Corvane.Asset.AssetService.Get():LoadGameObject('UI/Portrait.template')\n"
                   "portrait = template:Instantiate(Engine.Vector3(0, 0, 0))\n"
                   "local display = portrait:GetComponent(Corvane.Asset.ImageSpriteAssetAssignment)\n"
                   "sameDisplay = rawequal(portrait:GetComponent('ImageSpriteAssetAssignment'), display)\n"
                   "  and rawequal(portrait:GetComponent(Corvane.Asset.SpriteAssetAssignment), display)\n"
                   "display.Sync = true\n"
                   "display.SpritePath = 'UI/red.png'\n"
                   "local image = portrait:GetComponent(Engine.Image)\n"
                   "shown = image.enabled and image.sprite.name\n"
                   "local icon = portrait:GetComponentInChildren(Corvane.Asset.IconAssetAssignment)\n"
                   "icon.IconPath = '4/red.png'\n"
                   "iconPath = icon.IconPath\n"
                   "local slot = portrait:GetComponent(Corvane.Common.SlotProvider):GetSlot('Badge')\n"
                   "slotName = slot.gameObject.name",
                   "components");

    EXPECT_TRUE(Lua().Get<bool>("sameDisplay"));
    EXPECT_EQ(Lua().Get<std::string>("shown"), "red");
    EXPECT_EQ(Lua().Get<std::string>("iconPath"), "4/red.png");
    EXPECT_EQ(Lua().Get<std::string>("slotName"), "Badge");
    // The icon was not set to load synchronously, so its read needs these frames before the image
    // can show the real picture.
    Frames(4);
    // A sprite alone proves little, since the placeholder named IconLoading is one too; the name
    // has to differ from it.
    EXPECT_TRUE(Eval<bool>("local image = portrait.transform:Find('Badge').gameObject:GetComponent('Image')\n"
                           "return image.sprite ~= nil and image.sprite.name ~= 'IconLoading'"));
    Lua().DoString("Corvane.Asset.AssetService.Recycle(portrait); template:Dispose()", "clean up");
}

TEST_F(AssetComponentsLuaTest, AComponentAddedByNameIsTheHostsOwn)
{
    // The metatable read from Lua is a plain string with the class name, because the host sets a
    // __metatable field, which getmetatable returns in place of the real table. Looking the
    // component up as Engine.Behaviour must also find this effect, so the base class is known to
    // Lua.
    Lua().DoString("local go = Engine.GameObject.Create('Fx')\n"
                   "local effect = go:AddComponent('AutoRecycle')\n"
                   "className = getmetatable(effect)\n"
                   "effect.SelfDestroyMode = Corvane.Asset.AutoRecycle.SelfDestroy.MANUAL\n"
                   "effect.DestroyDuration = 3\n"
                   "same = rawequal(go:GetComponent(Corvane.Asset.AutoRecycle), effect)\n"
                   "  and rawequal(go:GetComponent(Engine.Behaviour), effect)",
                   "add");
    EXPECT_EQ(Lua().Get<std::string>("className"), "Corvane.Asset.AutoRecycle");
    EXPECT_TRUE(Lua().Get<bool>("same"));
    // Adding by class table works like adding by name. The duration of 1 is the component's own
    // default, as no template has set the field here.
    EXPECT_TRUE(Eval<bool>("local effect = Engine.GameObject.Create('Other'):AddComponent(Corvane.Asset.AutoRecycle)\n"
                           "return effect.DestroyDuration == 1"));
    // A behaviour of the asset layer is switched off from Lua like the engine's own.
    EXPECT_TRUE(Eval<bool>("local effect = Engine.GameObject.Create('Off'):AddComponent('AutoRecycle')\n"
                           "effect.enabled = false return effect.enabled == false"));
}

TEST_F(AssetLuaTest, AMissingAssetGivesAFailedReferenceWithNothingInIt)
{
    // The load returns a reference even for a missing file, finished and with nothing in it, so a
    // script tests the object it gets and not the reference. Disposing such a reference is
    // allowed.
    EXPECT_TRUE(Eval<bool>("local ref = Corvane.Asset.AssetService.Get():LoadGameObject('UI/None.template')\n"
                           "local empty = ref.IsFinished and ref:GetGameObject() == nil; ref:Dispose(); return empty"));
}

} // namespace
