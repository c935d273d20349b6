// UI controls: selection states, buttons, toggles and groups, screen-point conversion, rich-text links, scroll rects.
#include "engine/catalog/catalog.h"
#include "engine/engine.h"
#include "engine/events/event_system.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform_utility.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/rich_text_settings.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/toggle.h"
#include "engine/ui/toggle_group.h"

#include "tests/engine/ui_test_support.h"
#include "tests/support/game_folder.h"

#include <gtest/gtest.h>

using namespace engine;
using enginetest::Journal;
using enginetest::MakeBox;
using enginetest::MakeCanvas;
using enginetest::RectOf;

namespace {

// Drives UI controls through the current EventSystem and checks the states, callbacks and geometry
// that result. Pointer tests build a canvas with boxes, attach a control to a box and press at
// screen points, so the coordinates only make sense next to the rectangles built above them. Click
// and Drag cover whole gestures; tests that look at the state in between send the press, moves and
// release themselves. The remaining tests call the rich-text parser, the label layout and the
// rectangle conversions directly. The event system is shared, so a pointer that goes down must
// come up again before its next press.
EventSystem& Events() { return EventSystem::Current(); }

// Press and release share one position with no move between them, so no drag can begin. The
// default pointer 0 acts as a touch and leaves the object on release; a test that needs the
// pointer to go on hovering passes -1, the mouse.
void Click(const Vector2& at, int pointer = 0)
{
    Events().PointerDown(pointer, at);
    Events().PointerUp(pointer, at);
}

// Records every state it is asked to show.
class StateRecorder final : public Button {
public:
    std::vector<SelectionState> shown;

protected:
    // The base version is not called, so the override only notes which state was asked for and in
    // what order.
    void DoStateTransition(SelectionState state, bool) override { shown.push_back(state); }
};

} // namespace

TEST(SelectableTest, PointerAndSelectionMoveTheStateAndInteractabilityOverridesIt)
{
    GameObject* canvas = MakeCanvas();
    GameObject* box = MakeBox(canvas, "button", Rect(0, 0, 100, 100));
    // Gives the later press something to hit. It carries no selectable control, so pressing it
    // leaves nothing selected rather than moving the selection.
    MakeBox(canvas, "other", Rect(300, 0, 100, 100));
    auto* button = box->AddComponent<StateRecorder>();
    EXPECT_EQ(button->GetCurrentSelectionState(), SelectionState::Normal);
    // Drops whatever was recorded while the component was being added, so the expected list starts
    // at the first pointer move.
    button->shown.clear();

    Events().PointerMove(-1, Vector2(50, 50));
    Events().PointerDown(-1, Vector2(50, 50));
    EXPECT_EQ(Events().GetCurrentSelectedGameObject(), box);
    Events().PointerUp(-1, Vector2(50, 50));
    Events().PointerMove(-1, Vector2(350, 50));
    Click(Vector2(350, 50), -1); // pressing elsewhere takes the selection away
    EXPECT_EQ(Events().GetCurrentSelectedGameObject(), nullptr);
    // The component's own flag is switched off and on here, and a parent group does the same
    // below. Each pair must add one Disabled and one Normal.
    button->SetInteractable(false);
    button->SetInteractable(true);
    auto* group = canvas->AddComponent<CanvasGroup>();
    group->SetInteractable(false);
    // IsInteractable also takes the parent groups into account, while GetInteractable returns just
    // the button's own flag. The group must not overwrite that flag, or the button could not
    // recover when the group is switched back on.
    EXPECT_FALSE(button->IsInteractable());
    EXPECT_TRUE(button->GetInteractable());
    group->SetInteractable(true);

    using S = SelectionState;
    // The hover gives Highlighted, the press Pressed. The release and the move away add only
    // Selected, because selection wins over hovering; the press on the other box brings Normal.
    // The last four entries are the two Disabled and Normal pairs.
    EXPECT_EQ(button->shown, (std::vector<S>{S::Highlighted, S::Pressed, S::Selected, S::Normal, S::Disabled,
                                             S::Normal, S::Disabled, S::Normal}));
    // Pins the number, so reordering the states or inserting one before Disabled fails here.
    EXPECT_EQ(static_cast<int>(S::Disabled), 4);
}

TEST(ButtonTest, AClickRaisesTheEventOnlyWhileInteractable)
{
    GameObject* canvas = MakeCanvas();
    GameObject* box = MakeBox(canvas, "button", Rect(0, 0, 100, 100));
    auto* button = box->AddComponent<Button>();
    int clicks = 0;
    button->OnClick().Add([&] { ++clicks; });

    // `set` brings in one reason for the button to ignore clicks and `reset` takes it away again,
    // so the rows do not build on each other.
    struct Case {
        const char* what;
        std::function<void()> set;
        std::function<void()> reset;
        int expected;
    };
    // The first row changes nothing and proves that the click at (50, 50) does reach the button;
    // without it the zeros in the other rows could come from a missed box.
    const Case cases[] = {
        {"interactable", [] {}, [] {}, 1},
        {"not interactable", [&] { button->SetInteractable(false); }, [&] { button->SetInteractable(true); }, 0},
        {"group not interactable", [&] { canvas->AddComponent<CanvasGroup>()->SetInteractable(false); },
         [&] { Object::DestroyImmediate(canvas->GetComponent<CanvasGroup>()); }, 0},
        {"disabled", [&] { button->SetEnabled(false); }, [&] { button->SetEnabled(true); }, 0},
    };
    for (const Case& c : cases) {
        clicks = 0;
        c.set();
        Click(Vector2(50, 50));
        // Restores the button before the check, so the next row starts from an interactable button
        // even when this one fails.
        c.reset();
        EXPECT_EQ(clicks, c.expected) << c.what;
    }
    // A press alone must not raise the event: the pointer goes down on the button and comes up at
    // (500, 500), where there is no box.
    clicks = 0;
    Events().PointerDown(0, Vector2(50, 50));
    Events().PointerUp(0, Vector2(500, 500));
    EXPECT_EQ(clicks, 0) << "released elsewhere";
}

TEST(ToggleTest, ValueChangesAreRaisedOnlyForRealChanges)
{
    GameObject* canvas = MakeCanvas();
    auto* toggle = MakeBox(canvas, "toggle", Rect(0, 0, 100, 100))->AddComponent<Toggle>();
    std::vector<bool> seen;
    toggle->OnValueChanged().Add([&](bool on) { seen.push_back(on); });
    // A new toggle starts on, and the expected values below depend on that.
    EXPECT_TRUE(toggle->GetIsOn());
    // The value is already true, so nothing is raised. The two clicks after it record false and
    // then true.
    toggle->SetIsOn(true);
    Click(Vector2(50, 50));
    Click(Vector2(50, 50));
    // Turns the toggle off without telling the listener. The click that follows is blocked by the
    // interactable flag, so the value stays false and `seen` keeps its two entries.
    toggle->SetIsOnWithoutNotify(false);
    toggle->SetInteractable(false);
    Click(Vector2(50, 50));
    EXPECT_FALSE(toggle->GetIsOn());
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

TEST(ToggleGroupTest, OneToggleStaysOnUnlessTheGroupAllowsNone)
{
    // One row per group setting. `events` lists the notifications of both toggles in order as
    // "name:value", and `onAtTheEnd` is the number of toggles still on after the last click.
    struct Case {
        bool allowSwitchOff;
        bool firstOnAfterItsClick;
        std::vector<std::string> events;
        std::size_t onAtTheEnd;
    };
    // With switching off allowed, the click on a gives "a:0"; a is put back silently, turning b on
    // gives "a:0" and "b:1", and the click on b gives "b:0", which leaves none on.
    const Case cases[] = {
        // A click on the only toggle that is on leaves it on, without an event; switching another on turns the
        // first off before the other's own event.
        {false, true, {"a:0", "b:1"}, 1},
        {true, false, {"a:0", "a:0", "b:1", "b:0"}, 0},
    };
    for (const Case& c : cases) {
        GameObject* canvas = MakeCanvas();
        auto* group = canvas->AddComponent<ToggleGroup>();
        group->SetAllowSwitchOff(c.allowSwitchOff);
        auto* a = MakeBox(canvas, "a", Rect(0, 0, 100, 100))->AddComponent<Toggle>();
        auto* b = MakeBox(canvas, "b", Rect(200, 0, 100, 100))->AddComponent<Toggle>();
        // Toggles start on, so b is switched off before it joins; otherwise two toggles would be
        // on in one group.
        b->SetIsOnWithoutNotify(false);
        a->SetGroup(group);
        b->SetGroup(group);
        std::vector<std::string> events;
        a->OnValueChanged().Add([&](bool on) { events.push_back(std::string("a:") + (on ? "1" : "0")); });
        b->OnValueChanged().Add([&](bool on) { events.push_back(std::string("b:") + (on ? "1" : "0")); });

        Click(Vector2(50, 50));
        EXPECT_EQ(a->GetIsOn(), c.firstOnAfterItsClick) << c.allowSwitchOff;
        // In the row that allows switching off, the click has just turned a off. Turning it on
        // again without an event gives both rows the same start: a on, b off.
        a->SetIsOnWithoutNotify(true);
        b->SetIsOn(true);
        EXPECT_FALSE(a->GetIsOn());
        // This lands on b, which is on by now. It stays on in the first row and goes off in the
        // second.
        Click(Vector2(250, 50));
        EXPECT_EQ(events, c.events) << c.allowSwitchOff;
        EXPECT_EQ(group->GetActiveToggles().size(), c.onAtTheEnd) << c.allowSwitchOff;
        // The listeners refer to this round's `events`, and the next round puts its boxes at the
        // same coordinates, so the canvas has to go before either happens.
        Object::DestroyImmediate(canvas);
    }
}

TEST(ToggleGroupTest, AtStartAGroupWithoutSwitchOffTurnsItsFirstToggleOnOrKeepsOnlyTheFirst)
{
    GameObject* canvas = MakeCanvas();
    auto* group = canvas->AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    for (int i = 0; i < 3; ++i) {
        auto* toggle = MakeBox(canvas, "t" + std::to_string(i), Rect(i * 100.0f, 0, 50, 50))->AddComponent<Toggle>();
        // Switched off before joining, so the group reaches its start with no toggle on.
        toggle->SetIsOnWithoutNotify(false);
        toggle->SetGroup(group);
        toggles.push_back(toggle);
    }
    // The group enforces its rule at start, so a frame has to run before the result can be seen.
    Engine::Step(0.016f);
    EXPECT_TRUE(toggles[0]->GetIsOn());
    EXPECT_FALSE(toggles[1]->GetIsOn());
    // An explicit call may leave the group with nothing on although a click may not, and it does
    // so without changing the allow-switch-off setting.
    group->SetAllTogglesOff();
    EXPECT_FALSE(group->AnyTogglesOn());
    EXPECT_FALSE(group->GetAllowSwitchOff());

    // A toggle that leaves the group is on its own again.
    toggles[2]->SetGroup(nullptr);
    toggles[2]->SetIsOn(true);
    // Turning on a member of the group must not touch toggles[2], which has left it; two toggles
    // of the canvas are now on together.
    toggles[1]->SetIsOn(true);
    EXPECT_TRUE(toggles[2]->GetIsOn());
    EXPECT_EQ(group->GetToggles().size(), 2u);
}

TEST(RectTransformUtilityTest, ScreenPointsMeetRectanglesInTheirOwnSpace)
{
    GameObject* canvas = MakeCanvas();
    GameObject* box = MakeBox(canvas, "box", Rect(100, 100, 200, 100), false);
    RectTransform* rect = RectOf(box);
    rect->SetLocalScale(Vector3(2, 2, 1)); // the rectangle grows from its pivot, the lower-left corner
    Vector2 local;
    // With a null camera, screen points are used directly as world points. The offset from the
    // pivot at (100, 100) is (40, 20), and the scale of 2 halves it to (20, 10).
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(*rect, Vector2(140, 120), nullptr, local));
    EXPECT_NEAR(local.x, 20.0f, 1e-4f);
    EXPECT_NEAR(local.y, 10.0f, 1e-4f);
    // At scale 2 the 200 x 100 rectangle covers x from 100 to 500 and y from 100 to 300, so 499
    // lies just inside and 501 just outside.
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(*rect, Vector2(499, 299), nullptr));
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(*rect, Vector2(501, 150), nullptr));

    // Turned a quarter about z: the local x axis points up the screen.
    rect->SetLocalScale(Vector3(1, 1, 1));
    rect->SetLocalRotation(Quaternion::Euler(0, 0, 90));
    // The point lies 30 pixels straight above the pivot, which after the turn is 30 along local x
    // and 0 along local y.
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(*rect, Vector2(100, 130), nullptr, local));
    EXPECT_NEAR(local.x, 30.0f, 1e-3f);
    EXPECT_NEAR(local.y, 0.0f, 1e-3f);

    // Through a camera looking at it edge on, the ray never meets the plane.
    GameObject* eye = GameObject::Create("eye");
    auto* camera = eye->AddComponent<Camera>();
    // A quarter turn about y makes the camera look along the x axis, parallel to the rectangle's
    // plane.
    eye->GetTransform()->SetRotation(Quaternion::Euler(0, 90, 0));
    rect->SetLocalRotation(Quaternion::Identity());
    EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(*rect, Vector2(10, 10), camera, local));
    // Without a camera the conversion just drops z.
    EXPECT_EQ(RectTransformUtility::WorldToScreenPoint(nullptr, Vector3(3, 4, 5)), Vector2(3, 4));
}

TEST(RichTextLabelTest, TagsAreParsedIntoTextAndLinks)
{
    struct Case {
        const char* text;
        const char* parsed;
        std::vector<std::pair<std::string, std::string>> links; // id, visible text
    };
    // Link ids may stand in double quotes, single quotes or none, and tag names ignore case. A
    // link left open runs to the end of the text. Brackets that form no known tag stay as text:
    // "<<b>x" loses only the <b> and keeps the first bracket.
    const Case cases[] = {
        {"plain", "plain", {}},
        {"<b>bold</b> <color=#ff0000>red</color>", "bold red", {}},
        {"go <link=\"shop\">to the shop</link>!", "go to the shop!", {{"shop", "to the shop"}}},
        {"<link='a'>one</link><LINK=b>two</LINK>", "onetwo", {{"a", "one"}, {"b", "two"}}},
        {"<link=a>open<link=b>next", "opennext", {{"a", "open"}, {"b", "next"}}}, // a new link closes the open one
        {"a<br>b", "a\nb", {}},
        {"1 < 2 and 3 > 2", "1 < 2 and 3 > 2", {}},
        {"<<b>x", "<x", {}},
        {"x <3", "x <3", {}},
        {"\xC3\xA9t\xC3\xA9 <link=u>\xE2\x82\xAC</link>", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC", {{"u", "\xE2\x82\xAC"}}},
    };
    for (const Case& c : cases) {
        GameObject* object = RectTransform::CreateGameObject("label");
        auto* label = object->AddComponent<RichTextLabel>();
        label->SetText(c.text);
        EXPECT_EQ(label->GetParsedText(), c.parsed) << c.text;
        const std::vector<TextLinkInfo> links = label->GetLinks();
        // This must stop the test on a mismatch, because the loop below indexes both lists by the
        // length of `links`.
        ASSERT_EQ(links.size(), c.links.size()) << c.text;
        for (std::size_t i = 0; i < links.size(); ++i) {
            EXPECT_EQ(links[i].id, c.links[i].first) << c.text;
            EXPECT_EQ(links[i].text, c.links[i].second) << c.text;
        }
    }
}

// Installed settings give new labels their font size, held weakly: destroyed settings leave the built-in default.
TEST(RichTextLabelTest, NewLabelsStartWithTheInstalledSettingsFontSize)
{
    CorvaneTest::GameFolder folder;
    folder.Write("Assets/RichText/Res/RichText Settings.asset", R"({"type": "RichTextSettings", "defaultFontSize": 30})");
    CatalogHandle handle = Catalog::LoadAssetAsync<RichTextSettings>("Assets/RichText/Res/RichText Settings.asset");
    // Blocks until the load is done, so the result can be read on the next line.
    handle.WaitForCompletion();
    ASSERT_NE(handle.Result<RichTextSettings>(), nullptr);
    // Installing takes no ownership; the handle is what keeps the settings alive until its release
    // below.
    RichTextSettings::SetDefaultSettings(handle.Result<RichTextSettings>());
    GameObject* object = RectTransform::CreateGameObject("label");
    EXPECT_EQ(object->AddComponent<RichTextLabel>()->GetFontSize(), 30.0f);
    handle.Release();
    // The release destroys the settings, and the installed default then reads as null instead of
    // pointing at a dead object. The next label falls back to size 24.
    EXPECT_EQ(RichTextSettings::GetDefaultSettings(), nullptr);
    EXPECT_EQ(RectTransform::CreateGameObject("later")->AddComponent<RichTextLabel>()->GetFontSize(), 24.0f);
}

TEST(RichTextLabelTest, LinkRegionsFollowTheFixedCellLayoutAndAreFoundUnderScreenPoints)
{
    GameObject* canvas = MakeCanvas();
    GameObject* box = MakeBox(canvas, "label", Rect(0, 0, 100, 40), false);
    auto* label = box->AddComponent<RichTextLabel>();
    label->SetFontSize(20.0f); // cells of 10 x 20: ten per line, lines from the top down
    label->SetText("Read the <link=\"rules\">rules here</link> now");
    // "Read the r" | "ules here " | "now": the link spans the end of line 1 and most of line 2.
    const std::vector<TextLinkInfo> links = label->GetLinks();
    ASSERT_EQ(links.size(), 1u);
    // Indices count characters of the parsed text, without the tags: "Read the " takes 0 to 8, so
    // the link starts at 9 and its ten characters end at 18.
    EXPECT_EQ(links[0].firstCharacterIndex, 9);
    EXPECT_EQ(links[0].characterCount, 10);
    ASSERT_EQ(links[0].rects.size(), 2u);
    EXPECT_EQ(links[0].rects[0], Rect(90, 20, 10, 20));
    EXPECT_EQ(links[0].rects[1], Rect(0, 0, 90, 20));
    EXPECT_EQ(label->GetCharacterRect(0), Rect(0, 20, 10, 20));
    // The text has 23 characters, so 99 is out of range and gives an empty rectangle.
    EXPECT_EQ(label->GetCharacterRect(99), Rect());

    // The result is an index into GetLinks, or -1 when no link lies under the point. Both halves
    // of the wrapped link give the same index.
    EXPECT_EQ(label->FindIntersectingLink(Vector2(95, 30), nullptr), 0);
    EXPECT_EQ(label->FindIntersectingLink(Vector2(45, 10), nullptr), 0);
    EXPECT_EQ(label->FindIntersectingLink(Vector2(95, 10), nullptr), -1); // the space after the link
    EXPECT_EQ(label->FindIntersectingLink(Vector2(5, 30), nullptr), -1);
}

namespace {

// A 200 x 200 view over content 600 high. At y -400 the content's top edge meets the view's top,
// and at y 0 its bottom edge meets the view's bottom, so the content can travel 400. The fields
// are built in the order they are declared, each needing the ones before it. The caller destroys
// the canvas if it must go before the test ends.
struct ScrollScene {
    GameObject* canvas = MakeCanvas();
    GameObject* view = MakeBox(canvas, "view", Rect(0, 0, 200, 200));
    GameObject* content = MakeBox(view, "content", Rect(0, -400, 200, 600), false);
    ScrollRect* scroll = view->AddComponent<ScrollRect>();

    ScrollScene()
    {
        scroll->SetContent(RectOf(content));
        scroll->SetHorizontal(false);
    }
    Vector2 Position() const { return RectOf(content)->GetAnchoredPosition(); }
};

// The move to the midpoint is what begins the drag, so half the distance has to reach the drag
// threshold. The content then follows only the second half of the way.
void Drag(const Vector2& from, const Vector2& to)
{
    Events().PointerDown(0, from);
    Events().PointerMove(0, Vector2::Lerp(from, to, 0.5f));
    Events().PointerMove(0, to);
    Events().PointerUp(0, to);
}

} // namespace

TEST(ScrollRectTest, DragsMoveTheContentOnTheEnabledAxesWithinTheEdgesAsTheMovementTypeSays)
{
    // `dragY` is counted from the point where the drag began, not from the press.
    struct Case {
        MovementType type;
        float dragY;
        float during; // content y after the last move
        float after;  // and after the release
    };
    // The content starts at y -400, so a drag of 500 would take it to 100. Unrestricted keeps
    // that, Clamped stops at 0 at once, and Elastic shows 100 until the release and then returns
    // to 0.
    const Case cases[] = {
        {MovementType::Unrestricted, 500, 100, 100},
        {MovementType::Clamped, 100, -300, -300},
        {MovementType::Clamped, 500, 0, 0},        // the content's bottom edge stops at the view's
        {MovementType::Elastic, 500, 100, 0},      // past the edge while dragged, back when let go
        {MovementType::Elastic, -100, -500, -400}, // the top edge too
    };
    for (const Case& c : cases) {
        ScrollScene scene;
        scene.scroll->SetMovementType(c.type);
        std::vector<Vector2> changes;
        scene.scroll->OnValueChanged().Add([&](Vector2 normalized) { changes.push_back(normalized); });
        // The drag begins at the threshold, 10 pixels up; the content follows from there.
        Events().PointerDown(0, Vector2(100, 40));
        Events().PointerMove(0, Vector2(100, 50));
        // The pointer also goes 30 pixels sideways, to show that the disabled axis does not
        // follow.
        Events().PointerMove(0, Vector2(130, 50 + c.dragY));
        // Read before the release, because letting go moves elastic content back to the edge.
        const float during = scene.Position().y;
        EXPECT_TRUE(scene.scroll->IsDragging());
        Events().PointerUp(0, Vector2(130, 50 + c.dragY));
        EXPECT_NEAR(during, c.during, 1e-3f) << static_cast<int>(c.type) << " " << c.dragY;
        // No frame is stepped after the release, so elastic content must be back at once rather
        // than over time.
        EXPECT_NEAR(scene.Position().y, c.after, 1e-3f) << static_cast<int>(c.type) << " " << c.dragY;
        EXPECT_EQ(scene.Position().x, 0.0f); // horizontal scrolling is off
        EXPECT_FALSE(changes.empty());
        Object::DestroyImmediate(scene.canvas);
    }
}

TEST(ScrollRectTest, NormalizedPositionAndScrollsAndDragsHandedOverByAnotherComponent)
{
    ScrollScene scene;
    scene.scroll->SetMovementType(MovementType::Clamped);
    EXPECT_NEAR(scene.scroll->GetNormalizedPosition().y, 1.0f, 1e-4f); // the content's top edge shows
    scene.scroll->SetNormalizedPosition(Vector2(0, 0.5f));
    // The travel is 400, and a normalized y of 1 stands for -400 and 0 for 0, so 0.5 gives -200.
    EXPECT_NEAR(scene.Position().y, -200.0f, 1e-3f);

    scene.scroll->SetScrollSensitivity(10.0f);
    // Three steps at a sensitivity of 10 make 30 pixels, from -200 to -230.
    Events().Scroll(-1, Vector2(50, 50), Vector2(0, 3)); // up: the content moves down
    EXPECT_NEAR(scene.Position().y, -230.0f, 1e-3f);

    // A button over the list that forwards its drags, as a long-press component does.
    struct Forwarder : Behaviour, IBeginDragHandler, IDragHandler, IEndDragHandler {
        Ref<ScrollRect> target;
        // All three drag calls are passed on with the same event data, so the scroll rect gets the
        // begin, move and end sequence of a drag of its own.
        void OnBeginDrag(PointerEventData& data) override { target->OnBeginDrag(data); }
        void OnDrag(PointerEventData& data) override { target->OnDrag(data); }
        void OnEndDrag(PointerEventData& data) override { target->OnEndDrag(data); }
    };
    // Added to the canvas after the view, so it lies on top and takes the press at (10, 10).
    GameObject* button = MakeBox(scene.canvas, "button", Rect(0, 0, 200, 50));
    button->AddComponent<Forwarder>()->target = Ref<ScrollRect>(scene.scroll);
    Drag(Vector2(10, 10), Vector2(10, 40)); // begins halfway, 15 pixels up, and goes 15 more
    // The 15 pixels after the drag began take the content from -230 to -215.
    EXPECT_NEAR(scene.Position().y, -215.0f, 1e-3f);
}

TEST(RectTransformUtilityTest, NamedObjectsAreFoundByPathFromARootAndSeenAtTheirCentre)
{
    GameObject* canvas = MakeCanvas();
    GameObject* panel = MakeBox(canvas, "Panel", Rect(100, 100, 400, 200), false);
    GameObject* button = MakeBox(panel, "Button", Rect(10, 20, 100, 40));
    // The lookups and the centre below must work although the panel, and with it the button, is
    // inactive.
    panel->SetActive(false);
    GameObject* loose = GameObject::Create("Loose");

    EXPECT_EQ(GameObject::Find("Canvas/Panel/Button"), button); // inactive ones too
    EXPECT_EQ(GameObject::Find("Canvas"), canvas);
    EXPECT_EQ(GameObject::Find("Canvas/Nope"), nullptr);
    EXPECT_EQ(GameObject::Find("Panel/Button"), nullptr); // paths start at a root
    Vector2 center;
    ASSERT_TRUE(RectTransformUtility::ScreenCenterOf(*button, center));
    // The offsets of the nested boxes add up, and half the button's size leads to its middle:
    // (160, 140).
    EXPECT_EQ(center, Vector2(100 + 10 + 50, 100 + 20 + 20));
    // Created as a plain object without a rectangle, so it has no centre to report.
    EXPECT_FALSE(RectTransformUtility::ScreenCenterOf(*loose, center));
}
