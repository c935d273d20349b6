// Lua registration of the engine's pointer data, UI controls, cameras and physics components.
#include "engine_lua/engine_event_lua.h"
#include "engine_lua/engine_lifetime.h"
#include "engine_lua/engine_types_lua.h"

#include "engine/events/pointer_event_data.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/toggle.h"
#include "engine/ui/toggle_group.h"

#include "lua_interop/interop.h"

namespace Corvane {

namespace {

// Gives Lua its view of pointer events, UI controls, cameras and physics components. Each
// registration ties a Lua name to a C++ type, its base class if it has one, its accessors and
// their help text. Control enters at RegisterEngineUi, which runs three helpers on the same State;
// this code keeps no state of its own. A base is registered before the classes that name it, and
// Object, Component, Behaviour and Graphic come from the earlier registration calls.
void RegisterPointerEventData(interop::State& lua)
{
    using engine::PointerEventData;
    // Only getters are bound, so a handler cannot write to the record from Lua. A pointerId of -1
    // means a mouse button and 0 a touch, so one handler can tell them apart by sign.
    interop::Class<PointerEventData, engine::Object>(lua, "Engine.PointerEventData",
                                                     "what a pointer event tells its handlers, one record per pointer")
        .Property("pointerId", &PointerEventData::GetPointerId,
                  "data.pointerId (read-only): negative for mouse buttons, 0 and up for touches")
        .Property("position", &PointerEventData::GetPosition,
                  "data.position (read-only): the pointer in screen pixels from the lower-left corner, a Vector2")
        .Property("delta", &PointerEventData::GetDelta,
                  "data.delta (read-only): the move since the pointer's previous event, a Vector2")
        .Property("pressPosition", &PointerEventData::GetPressPosition,
                  "data.pressPosition (read-only): where the press began, a Vector2")
        .Property("clickCount", &PointerEventData::GetClickCount,
                  "data.clickCount (read-only): 2 for a quick second press of the same object, else 1")
        .Property("dragging", &PointerEventData::IsDragging, "data.dragging (read-only): whether a drag is under way")
        .Property("pointerEnter", &PointerEventData::GetPointerEnter,
                  "data.pointerEnter (read-only): the object under the pointer, or nil")
        .Property("pointerPress", &PointerEventData::GetPointerPress,
                  "data.pointerPress (read-only): the object whose handler took the press, or nil")
        .Property("enterEventCamera", &PointerEventData::GetEnterEventCamera,
                  "data.enterEventCamera (read-only): the camera of what is under the pointer; nil for overlay UI")
        .Property("pressEventCamera", &PointerEventData::GetPressEventCamera,
                  "data.pressEventCamera (read-only): the camera of what was pressed; nil for overlay UI");
}

void RegisterControls(interop::State& lua)
{
    using namespace engine;
    // The property is the control's own flag alone, while the method also counts the groups above
    // it. With the flag true under a CanvasGroup whose interactable is false, the property reads
    // true and IsInteractable() returns false.
    interop::Class<Selectable, Behaviour>(lua, "Engine.Selectable", "a UI control that can be interacted with")
        .Property("interactable", &Selectable::GetInteractable, &Selectable::SetInteractable,
                  "control.interactable: its own setting; false also gives up the selection")
        .Method("IsInteractable", &Selectable::IsInteractable,
                "ok = control:IsInteractable(): its own setting and every canvas group above it");
    // The reference return type is spelled out because a lambda would otherwise deduce a value
    // type; Add and Remove have to reach the button's own event, not a copy.
    interop::Class<Button, Selectable>(lua, "Engine.Button", "a control that raises a click")
        .Event("onClick", [](Button& button) -> Event<>& { return button.OnClick(); },
               "button.onClick:Add(fn) / :Remove(fn): fn() runs at each click");
    interop::Class<ToggleGroup, Behaviour>(lua, "Engine.ToggleGroup", "toggles of which at most one is on")
        .Property("allowSwitchOff", &ToggleGroup::GetAllowSwitchOff, &ToggleGroup::SetAllowSwitchOff,
                  "group.allowSwitchOff: whether the toggle that is on may be switched off")
        .Method("AnyTogglesOn", &ToggleGroup::AnyTogglesOn, "on = group:AnyTogglesOn(): whether a toggle is on");
    // The value has two ways in because a listener may need to write it back: assigning isOn can
    // call the listeners again, SetIsOnWithoutNotify does not. Assigning true to a toggle that is
    // already on raises nothing either way.
    interop::Class<Toggle, Selectable>(lua, "Engine.Toggle", "a control with an on/off value")
        .Property("isOn", &Toggle::GetIsOn, &Toggle::SetIsOn,
                  "toggle.isOn: its value; setting it raises onValueChanged when it really changes")
        .Property("group", &Toggle::GetGroup, &Toggle::SetGroup, "toggle.group: its Engine.ToggleGroup, or nil")
        .Method("SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify,
                "toggle:SetIsOnWithoutNotify(on): sets the value without raising onValueChanged")
        .Event("onValueChanged", [](Toggle& toggle) -> Event<bool>& { return toggle.OnValueChanged(); },
               "toggle.onValueChanged:Add(fn) / :Remove(fn): fn(isOn) runs after each real change");
    // Only the getter is bound, so a script can compare canvases (10 draws above 5) but cannot
    // reorder them.
    interop::Class<Canvas, Behaviour>(lua, "Engine.Canvas", "the root of a tree of UI")
        .Property("sortingOrder", &Canvas::GetSortingOrder, "canvas.sortingOrder (read-only): higher draws on top");
    interop::Class<CanvasGroup, Behaviour>(lua, "Engine.CanvasGroup", "alpha and interaction of a UI subtree")
        .Property("alpha", &CanvasGroup::GetAlpha, &CanvasGroup::SetAlpha, "group.alpha: the subtree's opacity, 0..1")
        .Property("interactable", &CanvasGroup::GetInteractable, &CanvasGroup::SetInteractable,
                  "group.interactable: whether the controls below may be used")
        .Property("blocksRaycasts", &CanvasGroup::GetBlocksRaycasts, &CanvasGroup::SetBlocksRaycasts,
                  "group.blocksRaycasts: whether pointer events can hit the subtree");
    // The position is relative, not in pixels: (0.5, 0.5) is halfway on both axes whatever the
    // content's size. Here dragging belongs to the view, whereas data.dragging belongs to a
    // pointer.
    interop::Class<ScrollRect, Behaviour>(lua, "Engine.ScrollRect", "a view whose content moves with drags")
        .Property("normalizedPosition", &ScrollRect::GetNormalizedPosition, &ScrollRect::SetNormalizedPosition,
                  "view.normalizedPosition: the content's place, a Vector2 from (0, 0) to (1, 1)")
        .Property("dragging", &ScrollRect::IsDragging, "view.dragging (read-only): whether a drag moves it now");
    // The base is Graphic, not Behaviour as for Canvas and ScrollRect. Reading text returns the
    // tags too, so its length is not that of the visible text.
    interop::Class<RichTextLabel, Graphic>(lua, "Engine.RichTextLabel", "a text with <link=\"id\"> regions")
        .Property("text", &RichTextLabel::GetText, &RichTextLabel::SetText, "label.text: the text with its tags");
    // The pointer data binds getters that return a Camera before this class is registered: the
    // order here follows base classes, not the types that properties return.
    interop::Class<Camera, Behaviour>(lua, "Engine.Camera", "a point of view that UI and the scene are seen from")
        .Property("orthographic", &Camera::IsOrthographic, &Camera::SetOrthographic,
                  "camera.orthographic: whether it projects without perspective");
}

// Collider and Rigidbody build on Component rather than Behaviour. Collider therefore registers
// its own enabled property, and Rigidbody registers none.
void RegisterPhysics(interop::State& lua)
{
    using namespace engine;
    interop::Class<Collider, Component>(lua, "Engine.Collider", "a shape that takes part in contacts and casts")
        .Property("enabled", &Collider::IsEnabled, &Collider::SetEnabled, "collider.enabled: whether it takes part")
        .Property("isTrigger", &Collider::IsTrigger, &Collider::SetIsTrigger,
                  "collider.isTrigger: whether its contacts are trigger enters and exits instead of collisions")
        .Property("attachedRigidbody", &Collider::GetAttachedRigidbody,
                  "collider.attachedRigidbody (read-only): its Engine.Rigidbody, or nil");
    // The three shapes add no members; registering them gives scripts class tables to name in
    // component lookups. A lookup matches derived classes, so Engine.Collider finds a sphere and
    // Engine.BoxCollider does not.
    interop::Class<BoxCollider, Collider>(lua, "Engine.BoxCollider", "a box-shaped collider");
    interop::Class<SphereCollider, Collider>(lua, "Engine.SphereCollider", "a sphere-shaped collider");
    interop::Class<CapsuleCollider, Collider>(lua, "Engine.CapsuleCollider", "a capsule-shaped collider");
    interop::Class<Rigidbody, Component>(lua, "Engine.Rigidbody", "a body the physics moves, or a kinematic one")
        .Property("isKinematic", &Rigidbody::IsKinematic, &Rigidbody::SetIsKinematic,
                  "body.isKinematic: whether it is moved by code only");
    // No base class is named, unlike for the colliders and bodies, so this registration offers Lua
    // just the three read-only members below.
    interop::Class<Collision>(lua, "Engine.Collision", "one collision, seen from one side: it names the other")
        .Property("collider", &Collision::GetCollider, "collision.collider (read-only): the other Engine.Collider")
        .Property("gameObject", &Collision::GetGameObject, "collision.gameObject (read-only): the other object")
        .Property("contactCount", &Collision::GetContactCount, "collision.contactCount (read-only): contact points");
}

} // namespace

void RegisterEngineUi(interop::State& lua)
{
    // No helper names a base class that another of them registers, so their relative order is
    // free; a new class that crosses the groups would change that.
    RegisterPointerEventData(lua);
    RegisterControls(lua);
    RegisterPhysics(lua);
}

} // namespace Corvane
