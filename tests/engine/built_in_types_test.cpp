// The UI, animation and physics components as documents carry them: every field read, handles into the document
// re-pointed in clones.
#include "engine/animation/animator.h"
#include "engine/catalog/catalog.h"
#include "engine/documents/instantiate.h"
#include "engine/documents/type_registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/image.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/toggle.h"
#include "engine/ui/toggle_group.h"

#include "tests/support/game_folder.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

using namespace engine;
using CorvaneTest::GameFolder;
using CorvaneTest::LogCapture;

namespace {

// Loads one template that holds a whole shop tree and compares the live objects with the numbers
// and flags written in it. The JSON goes into a game folder, is loaded through the catalogue and
// checked by CheckShop; the loaded object is then cloned and the clone goes through the same
// check. CheckShop looks up its expected targets under the root it is given, so a handle in the
// clone that still led to the original would fail. Values here and in CheckShop have to change
// together.
constexpr const char* SHOP = R"({"name": "Shop", "id": 1,
  "transform": {"type": "RectTransform"},
  "components": [
    {"type": "Canvas", "fields": {"renderMode": 2, "worldCamera": {"ref": 9}, "sortingOrder": 3, "scaleFactor": 2,
                                  "planeDistance": 50, "additionalShaderChannels": 9}},
    {"type": "GraphicRaycaster"},
    {"type": "CanvasGroup", "fields": {"alpha": 0.5, "interactable": false, "blocksRaycasts": false,
                                       "ignoreParentGroups": true}},
    {"type": "ToggleGroup", "id": 2, "fields": {"allowSwitchOff": true}}],
  "children": [
    {"name": "Buy", "transform": {"type": "RectTransform"},
     "components": [{"type": "Image", "id": 3},
                    {"type": "Button", "fields": {"interactable": false, "targetGraphic": {"ref": 3}}}]},
    {"name": "Frame", "transform": {"type": "RectTransform"},
     "components": [{"type": "Selectable", "fields": {"interactable": false}}]},
    {"name": "Tab", "transform": {"type": "RectTransform"},
     "components": [{"type": "Toggle", "fields": {"isOn": false, "group": {"ref": 2}}}]},
    {"name": "Terms", "transform": {"type": "RectTransform"},
     "components": [{"type": "RichTextLabel", "fields": {"text": "<link=t>terms</link>", "fontSize": 12,
                                                         "raycastTarget": false}}]},
    {"name": "List", "transform": {"type": "RectTransform"},
     "components": [{"type": "ScrollRect", "fields": {"content": {"ref": 5}, "viewport": {"ref": 4},
                                                      "horizontal": false, "movementType": 2,
                                                      "scrollSensitivity": 3}}],
     "children": [{"name": "Viewport", "transform": {"type": "RectTransform", "id": 4},
                   "children": [{"name": "Content", "id": 5, "transform": {"type": "RectTransform"}}]}]},
    {"name": "Eye", "id": 9, "components": [{"type": "Camera", "fields": {"orthographic": false, "fieldOfView": 40,
                                                                           "nearClipPlane": 1, "farClipPlane": 50,
                                                                           "orthographicSize": 2, "depth": 1}}]},
    {"name": "Crate", "layer": 8, "components": [
       {"type": "Rigidbody", "fields": {"isKinematic": true}},
       {"type": "BoxCollider", "enabled": false, "fields": {"isTrigger": true, "center": [0, 1, 0], "size": [2, 2, 2]}},
       {"type": "SphereCollider", "fields": {"radius": 2, "center": [1, 0, 0]}},
       {"type": "CapsuleCollider", "fields": {"radius": 0.3, "height": 3, "direction": 2}},
       {"type": "BoxCollider2D", "fields": {"size": [3, 4], "offset": [1, 1], "isTrigger": true}},
       {"type": "CircleCollider2D", "fields": {"radius": 5}},
       {"type": "Animator", "enabled": false, "fields": {"controller": null, "speed": 2}}]}
  ]})";

// The path is relative to root and leaves root itself out: "Eye" is a direct child,
// "List/Viewport" a grandchild. A wrong path and a missing component both give null, so a mistyped
// path shows up only where the caller uses the result.
template <typename T>
T* Find(GameObject* root, const char* path)
{
    Transform* found = root->GetTransform()->Find(path);
    return found ? found->GetGameObject()->GetComponent<T>() : nullptr;
}

void CheckShop(GameObject* shop)
{
    auto* canvas = shop->GetComponent<Canvas>();
    // A failed ASSERT leaves only this function, and the calling test goes on after it. It comes
    // first because the lines below dereference canvas.
    ASSERT_NE(canvas, nullptr);
    // The document stores enums as integers: renderMode 2 has to arrive as WorldSpace, as
    // movementType 2 has to become Clamped further down.
    EXPECT_EQ(canvas->GetRenderMode(), RenderMode::WorldSpace);
    // The ref names id 9, which belongs to the Eye object and not to its Camera, so the component
    // that fits the field has to be picked from that object. Eye also stands later in the document
    // than the Canvas that refers to it.
    EXPECT_EQ(canvas->GetWorldCamera(), Find<Camera>(shop, "Eye"));
    EXPECT_EQ(canvas->GetSortingOrder(), 3);
    EXPECT_EQ(canvas->GetScaleFactor(), 2.0f);
    EXPECT_EQ(canvas->GetPlaneDistance(), 50.0f);
    EXPECT_EQ(static_cast<int>(canvas->GetAdditionalShaderChannels()), 9);
    EXPECT_NE(shop->GetComponent<GraphicRaycaster>(), nullptr);
    auto* group = shop->GetComponent<CanvasGroup>();
    EXPECT_EQ(group->GetAlpha(), 0.5f);
    EXPECT_FALSE(group->GetInteractable());
    EXPECT_FALSE(group->GetBlocksRaycasts());
    EXPECT_TRUE(group->GetIgnoreParentGroups());
    EXPECT_TRUE(shop->GetComponent<ToggleGroup>()->GetAllowSwitchOff());

    auto* button = Find<Button>(shop, "Buy");
    EXPECT_FALSE(button->GetInteractable());
    // Here the id sits on the Image component itself, so the link leads straight to a component
    // and not through an object.
    EXPECT_EQ(button->GetTargetGraphic(), Find<Image>(shop, "Buy"));
    EXPECT_FALSE(Find<Selectable>(shop, "Frame")->GetInteractable());
    auto* toggle = Find<Toggle>(shop, "Tab");
    EXPECT_FALSE(toggle->GetIsOn());
    EXPECT_EQ(toggle->GetGroup(), shop->GetComponent<ToggleGroup>());
    auto* label = Find<RichTextLabel>(shop, "Terms");
    EXPECT_EQ(label->GetLinks().at(0).id, "t");
    EXPECT_EQ(label->GetFontSize(), 12.0f);
    EXPECT_FALSE(label->IsRaycastTarget());
    auto* scroll = Find<ScrollRect>(shop, "List");
    EXPECT_EQ(scroll->GetContent(), shop->GetTransform()->Find("List/Viewport/Content"));
    EXPECT_EQ(scroll->GetViewport(), shop->GetTransform()->Find("List/Viewport"));
    EXPECT_FALSE(scroll->GetHorizontal());
    EXPECT_EQ(scroll->GetMovementType(), MovementType::Clamped);
    EXPECT_EQ(scroll->GetScrollSensitivity(), 3.0f);
    auto* camera = Find<Camera>(shop, "Eye");
    EXPECT_FALSE(camera->IsOrthographic());
    EXPECT_EQ(camera->GetFieldOfView(), 40.0f);
    EXPECT_EQ(camera->GetDepth(), 1.0f);

    // Crate holds 3D and 2D colliders side by side, and each lookup has to return its own type:
    // BoxCollider gives size (2, 2, 2), BoxCollider2D gives (3, 4).
    EXPECT_TRUE(Find<Rigidbody>(shop, "Crate")->IsKinematic());
    auto* box = Find<BoxCollider>(shop, "Crate");
    EXPECT_FALSE(box->IsEnabled());
    EXPECT_TRUE(box->IsTrigger());
    EXPECT_EQ(box->GetSize(), Vector3(2, 2, 2));
    EXPECT_EQ(box->GetCenter(), Vector3(0, 1, 0));
    EXPECT_EQ(Find<SphereCollider>(shop, "Crate")->GetRadius(), 2.0f);
    EXPECT_EQ(Find<CapsuleCollider>(shop, "Crate")->GetDirection(), 2);
    EXPECT_EQ(Find<CapsuleCollider>(shop, "Crate")->GetHeight(), 3.0f);
    EXPECT_EQ(Find<BoxCollider2D>(shop, "Crate")->GetSize(), Vector2(3, 4));
    EXPECT_EQ(Find<BoxCollider2D>(shop, "Crate")->GetOffset(), Vector2(1, 1));
    EXPECT_EQ(Find<CircleCollider2D>(shop, "Crate")->GetRadius(), 5.0f);
    EXPECT_FALSE(Find<Animator>(shop, "Crate")->IsEnabled());
    EXPECT_EQ(Find<Animator>(shop, "Crate")->GetSpeed(), 2.0f);
}

} // namespace

// The template is checked before the clone, so a failure in the first check points at reading the
// document and one in the second check alone points at cloning.
TEST(BuiltInTypesTest, TemplatesCarryTheControlsAnimatorsAndCollidersAndClonesPointIntoThemselves)
{
    LogCapture log;
    GameFolder folder;
    folder.Write("Assets/Shop.template", SHOP);
    CatalogHandle handle = Catalog::LoadAssetAsync<GameObject>("Assets/Shop.template");
    handle.WaitForCompletion();
    ASSERT_EQ(handle.Status(), CatalogStatus::Succeeded) << handle.Error();
    GameObject* shop = handle.Result<GameObject>();
    CheckShop(shop);
    // Counted before cloning, so it speaks for loading only, including the Animator's null
    // controller, which has to pass without a warning. The conditional keeps front() from being
    // called on an empty list.
    EXPECT_EQ(log.Count(LogType::Warning), 0) << (log.Entries().empty() ? "" : log.Entries().front().message);

    GameObject* clone = Instantiate(*shop);
    CheckShop(clone);
    // CheckShop has already matched the clone's toggle with the clone's own group; this adds that
    // the group is not the template's.
    EXPECT_NE(Find<Toggle>(clone, "Tab")->GetGroup(), shop->GetComponent<ToggleGroup>());
    // Comes after the last use of shop, because giving back the last reference destroys what was
    // loaded.
    handle.Release();
}
