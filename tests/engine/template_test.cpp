// Object templates and scenes from documents: components by registered name, local ids, clones that re-point them.
#include "tests/engine/engine_test_support.h"
#include "tests/support/log_capture.h"
#include "tests/support/game_folder.h"

#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_guid_reference.h"
#include "engine/documents/document_reader.h"
#include "engine/documents/instantiate.h"
#include "engine/assets/sprite.h"
#include "engine/documents/type_registry.h"
#include "engine/engine.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene.h"
#include "engine/ui/image.h"
#include "engine/rect_transform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Catalog;
using engine::CatalogHandle;
using engine::CatalogStatus;
using engine::GameObject;
using engine::Ref;
using CorvaneTest::GameFolder;
using CorvaneTest::LogCapture;

// Writes small JSON documents and images into a game folder, loads them through Catalog and
// inspects the templates, clones and scenes that come out. Linker is the probe: its fields cover
// handles inside the document, handles to assets and plain values, and its Awake adds a line to
// the journal returned here, so a test can tell whether and in what state an object woke. The
// journal is static and outlives a test, so the tests that read it clear it first. Loads are held
// by handles that the tests release themselves, and several tests then check that no live
// operation remains.
std::vector<std::string>& Journal()
{
    static std::vector<std::string> journal;
    return journal;
}

// A component with handles into its document and to assets, and a journal of its wake-up.
class Linker : public engine::Behaviour {
public:
    Ref<engine::Transform> target;
    Ref<engine::Image> image;
    Ref<GameObject> self;
    Ref<engine::Sprite> icon;
    engine::CatalogGuidReference asset;
    std::vector<int> numbers;
    std::string label;

    // The names given here are the keys a document uses under "fields", so renaming one breaks the
    // documents in these tests even though the C++ member stays the same.
    static void Reflect(engine::FieldList<Linker>& fields)
    {
        fields.Add("target", &Linker::target)
            .Add("image", &Linker::image)
            .Add("self", &Linker::self)
            .Add("icon", &Linker::icon)
            .Add("asset", &Linker::asset)
            .Add("numbers", &Linker::numbers)
            .Add("label", &Linker::label);
    }

protected:
    void Awake() override
    {
        // The target's name is read at the moment of waking, so the entry shows whether the
        // references were already resolved by then. An unset handle is written as null instead of
        // being dereferenced.
        Journal().push_back("Awake " + GetName() + " target=" + (target ? target->GetName() : "null"));
    }
};

// Prepares a panel whose Linker refers to its own objects by local id and to assets by guid. Tests
// get it through LoadPanel and may add more documents to the folder.
class TemplateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registration has to come before any document that names "Linker" is read, because an
        // unregistered component is left out with a warning and the tests would find no Linker.
        engine::ComponentTypes::Register<Linker>("Linker");
        // Entries from an earlier test in the same process would otherwise show up in this one.
        Journal().clear();
        folder.WritePng("Assets/Res/icon.png", 2, 2, [](int, int) { return engine::Color32(9, 9, 9, 255); });
        // The panel's own guid is listed too, because its "asset" field names the template it sits
        // in. That field holds a guid reference and loads fine, unlike a Ref field naming its own
        // document, which fails in the SelfReference case below.
        folder.WriteManifest({{"icon-guid", "Assets/Res/icon.png"}, {"panel-guid", "Assets/Res/UI/Panel.template"}});
        // Id 1 is the root object, 2 the Linker, 10 the Icon object and 11 its transform. "target"
        // names the transform by its own id, while "image" names object 10 and is resolved to the
        // Image component on it.
        folder.Write("Assets/Res/UI/Panel.template", R"({
            "id": 1, "layer": 5,
            "transform": {"type": "RectTransform", "sizeDelta": [200, 100], "position": [1, 2, 3]},
            "components": [{"type": "Linker", "id": 2, "fields": {
                "target": {"ref": 11}, "image": {"ref": 10}, "self": {"ref": 1},
                "icon": {"guid": "icon-guid"}, "asset": {"guid": "panel-guid"},
                "numbers": [1, 2, 3], "label": "hello"}}],
            "children": [
                {"name": "Icon", "id": 10, "transform": {"id": 11, "position": [5, 0, 0]},
                 "components": [{"type": "Image", "enabled": false,
                                 "fields": {"sprite": {"guid": "icon-guid"}, "color": [1, 0, 0, 0.5]}}]},
                {"name": "Hidden", "active": false}
            ]})");
    }

    // Waits for the load to finish, so callers can read the result without stepping a frame. The
    // caller has to release the returned handle, and the template lives only as long as the load
    // does.
    CatalogHandle LoadPanel()
    {
        CatalogHandle handle = Catalog::LoadAssetAsync<GameObject>("Assets/Res/UI/Panel.template");
        handle.WaitForCompletion();
        return handle;
    }

    GameFolder folder;
};

TEST_F(TemplateTest, ATemplateIsReadWithItsComponentsChildrenAndLocalReferencesAndNeverWakes)
{
    CatalogHandle handle = LoadPanel();
    auto* panel = handle.Result<GameObject>();
    ASSERT_NE(panel, nullptr);
    // The document gives its root no name, so the object is called after the file, without folder
    // or extension.
    EXPECT_EQ(panel->GetName(), "Panel");
    EXPECT_EQ(panel->GetLayer(), 5);
    EXPECT_TRUE(engine::IsTemplateAsset(*panel));
    auto* rect = dynamic_cast<engine::RectTransform*>(panel->GetTransform());
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->GetSizeDelta(), engine::Vector2(200, 100));

    auto* linker = panel->GetComponent<Linker>();
    ASSERT_NE(linker, nullptr);
    engine::Transform* icon = panel->GetTransform()->Find("Icon");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(linker->target.Get(), icon);
    EXPECT_EQ(linker->image.Get(), icon->GetGameObject()->GetComponent<engine::Image>());
    EXPECT_EQ(linker->self.Get(), panel);
    ASSERT_NE(linker->icon.Get(), nullptr);
    // The sprite covers the whole 2 by 2 image written in SetUp.
    EXPECT_EQ(linker->icon->GetRect(), engine::Rect(0, 0, 2, 2));
    EXPECT_EQ(linker->asset.AssetGUID(), "panel-guid");
    EXPECT_EQ(linker->numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(linker->label, "hello");

    auto* image = linker->image.Get();
    EXPECT_FALSE(image->IsEnabled());
    EXPECT_EQ(image->GetColor(), engine::Color(1, 0, 0, 0.5f));
    // Two fields naming the same guid share one sprite object rather than getting a copy each.
    EXPECT_EQ(image->GetSprite(), linker->icon.Get());
    EXPECT_FALSE(panel->GetTransform()->Find("Hidden")->GetGameObject()->IsActiveSelf());

    // A frame is stepped so that a template wrongly placed in a scene would have the chance to
    // wake; without it the empty journal would prove less.
    engine::Engine::Step(0.016f);
    EXPECT_TRUE(Journal().empty());
    handle.Release();
}

TEST_F(TemplateTest, AClonePointsIntoItselfKeepsAssetHandlesAndWakesWhenComplete)
{
    CatalogHandle handle = LoadPanel();
    auto* panel = handle.Result<GameObject>();
    GameObject* parent = GameObject::Create("Parent");
    parent->GetTransform()->SetLocalPosition(engine::Vector3(10, 0, 0));

    GameObject* clone = engine::Instantiate(*panel, parent->GetTransform(), false);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetName(), "Panel(Clone)");
    EXPECT_FALSE(engine::IsTemplateAsset(*clone));
    EXPECT_EQ(clone->GetTransform()->GetParent(), parent->GetTransform());
    // The false argument keeps the template's local position (1, 2, 3), and the parent at x 10
    // moves it to 11 in the world.
    EXPECT_EQ(clone->GetTransform()->GetPosition(), engine::Vector3(11, 2, 3));
    EXPECT_EQ(clone->GetLayer(), 5);
    ASSERT_NE(dynamic_cast<engine::RectTransform*>(clone->GetTransform()), nullptr);

    auto* linker = clone->GetComponent<Linker>();
    ASSERT_NE(linker, nullptr);
    engine::Transform* icon = clone->GetTransform()->Find("Icon");
    ASSERT_NE(icon, nullptr);
    // The handles are compared with the clone's own objects. If they were copied unchanged, they
    // would still lead to the template's Icon and read null once the template is released.
    EXPECT_EQ(linker->target.Get(), icon);
    EXPECT_EQ(linker->self.Get(), clone);
    EXPECT_EQ(linker->image.Get(), icon->GetGameObject()->GetComponent<engine::Image>());
    EXPECT_FALSE(linker->image->IsEnabled());
    EXPECT_EQ(linker->icon.Get(), panel->GetComponent<Linker>()->icon.Get());
    EXPECT_EQ(linker->asset.AssetGUID(), "panel-guid");
    EXPECT_EQ(linker->label, "hello");
    EXPECT_FALSE(clone->GetTransform()->Find("Hidden")->GetGameObject()->IsActiveSelf());
    // Awake saw the re-pointed handle.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Awake Panel(Clone) target=Icon"}));

    // The clone belongs to the scene; releasing the template leaves it whole but its asset handles read null.
    handle.Release();
    EXPECT_NE(clone->GetComponent<Linker>(), nullptr);
    // The clone does not keep the icon loaded, so the sprite goes when the template's load is
    // released. Whoever wants a clone to keep its assets has to hold on to the template's handle.
    EXPECT_EQ(linker->icon.Get(), nullptr);
}

TEST_F(TemplateTest, InstantiateAtAPositionOrKeepingTheWorldPose)
{
    CatalogHandle handle = LoadPanel();
    auto* panel = handle.Result<GameObject>();
    GameObject* parent = GameObject::Create("Parent");
    parent->GetTransform()->SetLocalPosition(engine::Vector3(10, 0, 0));

    GameObject* placed = engine::Instantiate(*panel, engine::Vector3(4, 5, 6),
                                             engine::Quaternion::Euler(0, 90, 0), parent->GetTransform());
    // The position passed in is a world position, so the parent's offset of 10 is not added to it.
    EXPECT_EQ(placed->GetTransform()->GetPosition(), engine::Vector3(4, 5, 6));
    // Rotations are compared by the angle between them, because rounding can change the components
    // slightly and a quaternion and its negative describe the same rotation.
    EXPECT_LT(engine::Quaternion::Angle(placed->GetTransform()->GetRotation(), engine::Quaternion::Euler(0, 90, 0)),
              0.1f);

    GameObject* kept = engine::Instantiate(*panel, parent->GetTransform(), true);
    // True keeps the template's world pose, so x stays 1 under the parent at 10, where the false
    // argument would give 11.
    EXPECT_EQ(kept->GetTransform()->GetPosition(), engine::Vector3(1, 2, 3));

    GameObject* root = engine::Instantiate(*panel);
    EXPECT_EQ(root->GetTransform()->GetParent(), nullptr);
    EXPECT_EQ(root->GetScene(), &engine::SceneManager::GetActiveScene());
    handle.Release();
}

TEST_F(TemplateTest, AnInactiveCloneWakesWhenActivated)
{
    // The Linker here has no fields, so its target stays unset and the journal entry ends in null.
    folder.Write("Assets/Res/Off.template", R"({"active": false, "components": [{"type": "Linker"}]})");
    CatalogHandle handle = Catalog::LoadAssetAsync<GameObject>("Assets/Res/Off.template");
    handle.WaitForCompletion();
    GameObject* clone = engine::Instantiate(*handle.Result<GameObject>());
    EXPECT_TRUE(Journal().empty());
    // Waking is put off until this first activation and then happens inside SetActive, with no
    // frame stepped in between.
    clone->SetActive(true);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Awake Off(Clone) target=null"}));
    handle.Release();
}

TEST_F(TemplateTest, ReleasingTheTemplateDestroysItAndTheAssetsItKept)
{
    CatalogHandle handle = LoadPanel();
    // A Ref reads as null once its object is destroyed, so both can still be checked after the
    // release, where a raw pointer would dangle.
    Ref<GameObject> panel(handle.Result<GameObject>());
    Ref<engine::Sprite> icon(panel->GetComponent<Linker>()->icon);
    // The template and the icon as a sprite, which two fields share.
    EXPECT_EQ(Catalog::GetLiveOperationCount(), 2u);
    handle.Release();
    EXPECT_FALSE(panel);
    EXPECT_FALSE(icon);
    EXPECT_EQ(Catalog::GetLiveOperationCount(), 0u);
    // One more frame makes sure that nothing in the engine still tries to update the destroyed
    // template.
    engine::Engine::Step(0.016f);
}

TEST_F(TemplateTest, ATemplateRootCannotBeMovedIntoAScene)
{
    CatalogHandle handle = LoadPanel();
    auto* panel = handle.Result<GameObject>();
    GameObject* parent = GameObject::Create("Parent");
    LogCapture log;
    // The move is refused with one error and the root stays without a parent. Objects from a
    // template enter a scene as clones, while the template itself stays tied to its load.
    panel->GetTransform()->SetParent(parent->GetTransform());
    EXPECT_EQ(panel->GetTransform()->GetParent(), nullptr);
    EXPECT_EQ(log.Messages(engine::LogType::Error).size(), 1u);
    handle.Release();
}

// One document that must fail to load, with a piece of text its error message has to contain.
struct BadDocument {
    // Becomes the suffix of the test's name, so it has to be unique in the list and made of
    // letters, digits or underscores, as GoogleTest requires.
    std::string name;
    std::string document;
    std::string mentions;
};

// GoogleTest finds this function by argument-dependent lookup. It keeps the output to the case's
// name, where the default would print the raw bytes of the struct.
void PrintTo(const BadDocument& value, std::ostream* out) { *out << value.name; }

// `depth` objects, each the only child of the one before.
std::string NestedChildren(std::size_t depth)
{
    std::string text;
    for (std::size_t i = 0; i < depth; ++i)
        text += R"({"children": [)";
    // The innermost empty object comes on top of the wrappers, so a depth of 2 gives three objects
    // nested in one another.
    text += "{}";
    for (std::size_t i = 0; i < depth; ++i)
        text += "]}";
    return text;
}

// A depth of 3 gives three opening and three closing brackets, which is one valid JSON array with
// only empty nesting inside.
std::string DeepArray(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }


class BadTemplateTest : public ::testing::TestWithParam<BadDocument> {};

TEST_P(BadTemplateTest, FailsTheLoadWithAnErrorNamingTheKeyAndTheProblem)
{
    // Without the registration the Linker would be skipped with a warning, its faulty fields would
    // go unread, and the documents that rely on them would load without an error.
    engine::ComponentTypes::Register<Linker>("Linker");
    GameFolder folder;
    folder.Write("Assets/Res/Bad.template", GetParam().document);
    LogCapture log;
    CatalogHandle handle = Catalog::LoadAssetAsync<GameObject>("Assets/Res/Bad.template");
    handle.WaitForCompletion();
    EXPECT_EQ(handle.Status(), CatalogStatus::Failed);
    EXPECT_EQ(handle.Result(), nullptr);
    EXPECT_NE(handle.Error().find("Assets/Res/Bad.template"), std::string::npos) << handle.Error();
    EXPECT_NE(handle.Error().find(GetParam().mentions), std::string::npos) << handle.Error();
    handle.Release();
    // Zero also covers assets the document had asked for before it failed, not just the failed
    // template itself.
    EXPECT_EQ(Catalog::GetLiveOperationCount(), 0u);
    // Nothing of the failed document stays behind to wake or update.
    engine::Engine::Step(0.016f);
}

// Each case breaks one rule. References must resolve, so id 4 fails because no object has it, and
// "image" fails because object 7 carries no Image. Numbers must fit the field: 1e300 and 3e9 are
// both above 2147483647, the largest 32-bit int, and are refused rather than converted. The two
// deep cases end differently: 5000 nested objects exceed the 512-level limit, while 100000 nested
// arrays in place of a label are reported as a value of the wrong type.
INSTANTIATE_TEST_SUITE_P(
    Documents, BadTemplateTest,
    ::testing::Values(BadDocument{"NotJson", "{", "not valid JSON"},
                      BadDocument{"MissingLocal", R"({"components": [{"type": "Linker", "fields": {"target": {"ref": 4}}}]})", "id 4"},
                      BadDocument{"DuplicateId", R"({"id": 1, "children": [{"id": 1}]})", "id 1"},
                      BadDocument{"WrongValue", R"({"components": [{"type": "Linker", "fields": {"label": 5}}]})", "label"},
                      BadDocument{"MissingAsset", R"({"components": [{"type": "Linker", "fields": {"icon": {"key": "Assets/none.png"}}}]})", "Assets/none.png"},
                      BadDocument{"SelfReference", R"({"components": [{"type": "Linker", "fields": {"self": {"key": "Assets/Res/Bad.template"}}}]})", "Bad.template"},
                      BadDocument{"WrongKind", R"({"components": [{"type": "Linker", "fields": {"image": {"ref": 7}}}], "children": [{"id": 7}]})", "image"},
                      BadDocument{"LayerOutOfRange", R"({"layer": 1e300})", "\"layer\": expected an integer in range"},
                      BadDocument{"IntFieldOutOfRange", R"({"components": [{"type": "Linker", "fields": {"numbers": [1, 3e9]}}]})", "\"numbers\": element 1: expected an integer in range"},
                      BadDocument{"NestedTooDeep", NestedChildren(5000), "nested deeper than 512 levels"},
                      BadDocument{"DeepValueForAString", R"({"components": [{"type": "Linker", "fields": {"label": )" + DeepArray(100000) + "}}]}", "\"label\": expected a string"}),
    [](const auto& info) { return info.param.name; });

TEST(TemplateDocumentTest, UnregisteredComponentsAndUnknownFieldsAreLeftOutWithAWarning)
{
    GameFolder folder;
    folder.Write("Assets/Res/Odd.template",
                 R"({"components": [{"type": "Nobody"}, {"type": "SpriteRenderer", "fields": {"colour": [1, 1, 1]}}]})");
    LogCapture log;
    CatalogHandle handle = Catalog::LoadAssetAsync<GameObject>("Assets/Res/Odd.template");
    handle.WaitForCompletion();
    // Leaving parts out does not fail the load. The check is an ASSERT because the lines below
    // dereference the result.
    ASSERT_EQ(handle.Status(), CatalogStatus::Succeeded);
    auto* object = handle.Result<GameObject>();
    EXPECT_NE(object->GetComponent<engine::SpriteRenderer>(), nullptr);
    // The transform counts as a component, so it and the SpriteRenderer make 2, and the
    // unregistered type leaves no placeholder behind.
    EXPECT_EQ(object->GetComponentCount(), 2u);
    // One warning is for the type "Nobody" and one for the field "colour".
    EXPECT_EQ(log.Messages(engine::LogType::Warning).size(), 2u);
    handle.Release();
}

TEST(SceneLoadTest, AScenesRootsWakeAfterItIsBuiltAndSingleReplacesTheLoadedScenes)
{
    engine::ComponentTypes::Register<Linker>("Linker");
    Journal().clear();
    GameFolder folder;
    // A refers to B, which comes later in the list, so the reference can be resolved only after
    // both roots have been read.
    folder.Write("Assets/Scenes/Battle.scene", R"({"roots": [
        {"name": "A", "components": [{"type": "Linker", "fields": {"target": {"ref": 2}}}]},
        {"name": "B", "id": 2}]})");
    folder.Write("Assets/Scenes/Extra.scene", R"({"name": "Overlay", "roots": [{"name": "C"}]})");
    // Created in the scene that is active before the load, so the fate of this object shows
    // whether that scene was replaced.
    GameObject* old = GameObject::Create("Old");
    Ref<GameObject> oldRef(old);

    int callbacks = 0;
    CatalogHandle battle = Catalog::LoadSceneAsync("Assets/Scenes/Battle.scene");
    battle.Completed([&](const CatalogHandle& done) {
        ++callbacks;
        EXPECT_EQ(done.Result<engine::Scene>(), &engine::SceneManager::GetActiveScene());
    });
    // The load is still pending here, which lets the callback be attached before it fires. One
    // step is then enough to build the scene, wake its roots and run the callback.
    EXPECT_FALSE(battle.IsDone());
    engine::Engine::Step(0.016f);
    EXPECT_EQ(callbacks, 1);
    auto* scene = battle.Result<engine::Scene>();
    ASSERT_NE(scene, nullptr);
    // This document has no "name", so the scene is called after its file. Extra.scene has one and
    // becomes "Overlay".
    EXPECT_EQ(scene->GetName(), "Battle");
    EXPECT_EQ(scene->GetRootCount(), 2u);
    // No mode was passed for Battle, and the default replaces what was loaded, so the old object
    // is gone.
    EXPECT_FALSE(oldRef);
    // The name B in the entry shows that the second root already existed when the first one woke.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Awake A target=B"}));

    CatalogHandle extra = Catalog::LoadSceneAsync("Assets/Scenes/Extra.scene", engine::LoadSceneMode::Additive);
    extra.WaitForCompletion();
    EXPECT_EQ(extra.Result<engine::Scene>()->GetName(), "Overlay");
    EXPECT_EQ(engine::SceneManager::GetSceneCount(), 2u);
    // An additive load does not change which scene is active.
    EXPECT_EQ(&engine::SceneManager::GetActiveScene(), scene);

    // Scene loads are never shared, and releasing one leaves the scene loaded.
    CatalogHandle again = Catalog::LoadSceneAsync("Assets/Scenes/Extra.scene", engine::LoadSceneMode::Additive);
    EXPECT_FALSE(again == extra);
    extra.Release();
    // The second load of Extra has not been stepped or waited for, so the two scenes counted are
    // still Battle and the first Overlay.
    EXPECT_EQ(engine::SceneManager::GetSceneCount(), 2u);
    again.Release();
    battle.Release();
}

TEST(SceneLoadTest, AMissingSceneFailsAndLeavesTheLoadedScenesAlone)
{
    GameFolder folder;
    GameObject* old = GameObject::Create("Old");
    LogCapture log;
    CatalogHandle handle = Catalog::LoadSceneAsync("Assets/Scenes/None.scene");
    handle.WaitForCompletion();
    EXPECT_EQ(handle.Status(), CatalogStatus::Failed);
    // The load was a single one, which would normally replace the loaded scenes, so the old object
    // survives only if nothing is unloaded before the new scene is known to be usable.
    EXPECT_FALSE(old->IsDestroyed());
    EXPECT_FALSE(log.Messages(engine::LogType::Error).empty());
    handle.Release();
}

TEST(SceneLoadTest, RootsNestedTooDeepFailTheSceneAndLeaveTheLoadedScenesAlone)
{
    GameFolder folder;
    // The first root is a plain empty object and the nesting sits in the second, so the error has
    // to name root 1, counted from 0.
    folder.Write("Assets/Scenes/Deep.scene", R"({"roots": [{}, )" + NestedChildren(20000) + "]}");
    GameObject* old = GameObject::Create("Old");
    CatalogHandle handle = Catalog::LoadSceneAsync("Assets/Scenes/Deep.scene");
    handle.WaitForCompletion();
    EXPECT_EQ(handle.Status(), CatalogStatus::Failed);
    EXPECT_NE(handle.Error().find("root 1: the objects are nested deeper than 512 levels"), std::string::npos)
        << handle.Error();
    EXPECT_FALSE(old->IsDestroyed());
    handle.Release();
}

TEST(TemplateDocumentTest, ObjectsNestedAsDeepAsAllowedLoad)
{
    GameFolder folder;
    // The helper adds an innermost object to its wrappers, so passing one less than the limit
    // gives a chain of exactly MAX_DEPTH objects.
    folder.Write("Assets/Res/Deep.template", NestedChildren(engine::detail::DocumentReader::MAX_DEPTH - 1));
    CatalogHandle handle = Catalog::LoadAssetAsync<GameObject>("Assets/Res/Deep.template");
    handle.WaitForCompletion();
    ASSERT_EQ(handle.Status(), CatalogStatus::Succeeded) << handle.Error();
    // Counting starts at 1 for the root and adds one for each first child on the way down, which
    // covers the whole chain because no object has a second child.
    std::size_t depth = 1;
    for (const engine::Transform* t = handle.Result<GameObject>()->GetTransform(); t->GetChildCount() > 0;
         t = t->GetChild(0))
        ++depth;
    EXPECT_EQ(depth, engine::detail::DocumentReader::MAX_DEPTH);
    handle.Release();
}

TEST(SceneLoadTest, ASceneKeepsTheAssetsItNamesUntilItIsUnloaded)
{
    GameFolder folder;
    folder.WritePng("Assets/Res/p.png", 1, 1, [](int, int) { return engine::Color32(1, 1, 1, 1); });
    // The sprite is named by its path as a "key", so this test needs no manifest.
    folder.Write("Assets/Scenes/S.scene", R"({"roots": [{"components": [
        {"type": "SpriteRenderer", "fields": {"sprite": {"key": "Assets/Res/p.png"}}}]}]})");
    CatalogHandle handle = Catalog::LoadSceneAsync("Assets/Scenes/S.scene");
    handle.WaitForCompletion();
    auto* scene = handle.Result<engine::Scene>();
    ASSERT_NE(scene, nullptr);
    auto* renderer = scene->GetRootGameObjects().front()->GetComponent<engine::SpriteRenderer>();
    ASSERT_NE(renderer->GetSprite(), nullptr);
    handle.Release();
    // The scene stays loaded after its handle is released, and it holds the sprite itself. If only
    // the handle held it, the renderer would read null here.
    EXPECT_NE(renderer->GetSprite(), nullptr);
    // Replacing the scene unloads it and drops its hold on the sprite, which brings the count to
    // 0. The scene and renderer pointers must not be used after this line.
    engine::SceneManager::LoadScene("Next", nullptr);
    EXPECT_EQ(Catalog::GetLiveOperationCount(), 0u);
}

} // namespace
