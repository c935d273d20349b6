// The event system: hit-testing over canvases, routing to the nearest handler, clicks, drags, hover and selection.
#include "engine/engine.h"
#include "engine/events/event_system.h"
#include "engine/render/camera.h"
#include "engine/screen.h"
#include "engine/ui/canvas_group.h"

#include "tests/engine/ui_test_support.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace engine;
using CorvaneTest::LogCapture;
using enginetest::Journal;
using enginetest::MakeBox;
using enginetest::MakeCanvas;
using enginetest::PointerJournal;

namespace {

// Checks how the event system finds the object under a pointer and which handlers it then calls.
// Tests lay boxes on canvases, feed in moves, presses, releases and scrolls, and compare the
// outcome with a Journal, to which Listen's component adds one "tag.Handler" entry per call, so
// the order of calls is checked too. An optional action on that component lets a test read or
// change the event data inside a handler. TopAt asks for the front hit without sending an event.
// Pointer -1 acts as the mouse, 0 and 3 as touches, and a pointer must be released before it is
// pressed again.
EventSystem& Events() { return EventSystem::Current(); }

// Returns the new component, so the caller can give it an action or disable it. The tag keeps the
// entries of several listeners apart in one shared journal.
PointerJournal* Listen(GameObject* object, Journal& journal, const std::string& tag)
{
    return object->AddComponent<PointerJournal>(journal, tag);
}

// Hits come sorted with the topmost first, so the front entry is the answer; a point over nothing
// gives null.
GameObject* TopAt(float x, float y)
{
    const std::vector<RaycastResult> hits = Events().RaycastAll(Vector2(x, y));
    return hits.empty() ? nullptr : hits.front().GetGameObject();
}

} // namespace

TEST(EventSystemHitTest, WhatLiesOnTopFollowsCanvasAndSiblingOrderAndSkipsWhatCannotBeHit)
{
    GameObject* canvas = MakeCanvas();
    GameObject* back = MakeBox(canvas, "back", Rect(0, 0, 200, 200));
    GameObject* front = MakeBox(canvas, "front", Rect(50, 50, 100, 100));
    GameObject* child = MakeBox(back, "child", Rect(0, 0, 20, 20)); // drawn before `front`, after `back`

    EXPECT_EQ(TopAt(100, 100), front);  // the later sibling lies on top
    EXPECT_EQ(TopAt(10, 10), child);    // a child lies on its parent
    EXPECT_EQ(TopAt(190, 190), back);
    EXPECT_EQ(TopAt(300, 300), nullptr);
    // Only `back` and `front` cover this point; `child` ends at 20.
    EXPECT_EQ(Events().RaycastAll(Vector2(100, 100)).size(), 2u);

    // `hide` takes `front` out of hit-testing in one way and `show` undoes exactly that, so the
    // rows stay independent.
    struct Case {
        const char* what;
        std::function<void()> hide;
        std::function<void()> show;
    };
    // The lambdas below capture this pointer by reference, so it has to stay in scope while the
    // rows run.
    Image* frontImage = front->GetComponent<Image>();
    const Case cases[] = {
        {"not a raycast target", [&] { frontImage->SetRaycastTarget(false); }, [&] { frontImage->SetRaycastTarget(true); }},
        {"graphic disabled", [&] { frontImage->SetEnabled(false); }, [&] { frontImage->SetEnabled(true); }},
        {"object inactive", [&] { front->SetActive(false); }, [&] { front->SetActive(true); }},
        {"group blocks no raycasts",
         [&] { front->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false); },
         [&] { Object::DestroyImmediate(front->GetComponent<CanvasGroup>()); }},
    };
    for (const Case& c : cases) {
        c.hide();
        // The hidden box must let the point through to the one behind it, not swallow the hit.
        EXPECT_EQ(TopAt(100, 100), back) << c.what;
        c.show();
        // Also proves that `show` worked, so a failure here is not blamed on the next row.
        EXPECT_EQ(TopAt(100, 100), front) << c.what;
    }

    // A group that ignores its parents lets raycasts through below a blocking one.
    auto* outer = canvas->AddComponent<CanvasGroup>();
    // A group on the canvas covers everything below it, so neither box can be hit any more.
    outer->SetBlocksRaycasts(false);
    EXPECT_EQ(TopAt(100, 100), nullptr);
    // The new group blocks raycasts by default. Once it ignores its parents the search up the
    // hierarchy ends there, and the setting of `outer` no longer reaches `front`.
    front->AddComponent<CanvasGroup>()->SetIgnoreParentGroups(true);
    EXPECT_EQ(TopAt(100, 100), front);
}

TEST(EventSystemHitTest, CanvasesStackBySortingOrderThenHierarchyOrder)
{
    GameObject* first = MakeCanvas("First");
    GameObject* second = MakeCanvas("Second");
    GameObject* a = MakeBox(first, "a", Rect(0, 0, 100, 100));
    GameObject* b = MakeBox(second, "b", Rect(0, 0, 100, 100));
    // Both canvases still have the same sorting order, so the one created later lies on top.
    EXPECT_EQ(TopAt(50, 50), b);

    // A higher sorting order beats the hierarchy, which lifts the earlier canvas above the later
    // one.
    first->GetComponent<Canvas>()->SetSortingOrder(1);
    EXPECT_EQ(TopAt(50, 50), a);

    // The canvas keeps its place on top but no longer takes part in hit-testing, so the point
    // falls through to the second one.
    first->GetComponent<GraphicRaycaster>()->SetEnabled(false);
    EXPECT_EQ(TopAt(50, 50), b);
}

TEST(EventSystemHitTest, AWorldSpaceCanvasIsSeenThroughItsCamera)
{
    // Fixes the screen size that the pixel numbers below rely on: the centre is (400, 300), and
    // 600 pixels over 6 units give 100 per unit.
    Screen::SetResolution(800, 600);
    GameObject* eye = GameObject::Create("Camera");
    auto* camera = eye->AddComponent<Camera>();
    camera->SetOrthographicSize(3.0f); // 6 units high, 8 wide: 100 pixels per unit
    eye->GetTransform()->SetPosition(Vector3(0, 0, -10));

    GameObject* canvas = MakeCanvas("World");
    canvas->GetComponent<Canvas>()->SetRenderMode(RenderMode::WorldSpace);
    // Hits on a world-space canvas are worked out through this camera, and the press event later
    // reports the same one.
    canvas->GetComponent<Canvas>()->SetWorldCamera(camera);
    auto* rect = enginetest::RectOf(canvas);
    rect->SetSizeDelta(Vector2(2, 2)); // centred on the origin, pivot in the middle
    rect->SetPosition(Vector3(0, 0, 0));
    canvas->AddComponent<Image>();

    Journal journal;
    Listen(canvas, journal, "panel");
    // 50 pixels at 100 per unit make 0.5 units, inside the canvas, which reaches 1 unit from its
    // centre each way.
    Events().PointerDown(0, Vector2(400 + 50, 300 + 50)); // half a unit up and right of the centre
    Events().PointerUp(0, Vector2(400 + 50, 300 + 50));
    EXPECT_EQ(enginetest::Filter(journal, "panel.OnPointerClick").size(), 1u);
    const PointerEventData* data = Events().GetPointerEventData(0);
    EXPECT_EQ(data->GetPressEventCamera(), camera);
    EXPECT_NEAR(data->GetPointerPressRaycast().worldPosition.x, 0.5f, 1e-4f);
    // The distance counts from the near clip plane, not from the camera's position 10 units in
    // front of the canvas.
    EXPECT_NEAR(data->GetPointerPressRaycast().distance, 10.0f - camera->GetNearClipPlane(), 1e-3f);
    EXPECT_EQ(TopAt(400 + 150, 300), nullptr); // 1.5 units out: beyond the 1-unit half width
}

TEST(EventSystemRouting, EventsGoToTheNearestLiveHandlerUpTheHierarchy)
{
    GameObject* canvas = MakeCanvas();
    GameObject* panel = MakeBox(canvas, "panel", Rect(0, 0, 400, 400));
    GameObject* row = MakeBox(panel, "row", Rect(0, 0, 400, 100), false);
    GameObject* icon = MakeBox(row, "icon", Rect(0, 0, 50, 50));
    Journal journal;
    Listen(panel, journal, "panel");
    PointerJournal* rowHandler = Listen(row, journal, "row");
    // The row is nearer to the icon than the panel is, so a disabled handler that still counted
    // would take the press.
    rowHandler->SetEnabled(false);

    Events().PointerDown(0, Vector2(10, 10));
    const PointerEventData* data = Events().GetPointerEventData(0);
    EXPECT_EQ(data->GetPointerCurrentRaycast().GetGameObject(), icon);
    // The raw press is the object that was hit, while the pointer press is the object whose
    // handler took the event. Here they differ, because the icon has no handler of its own.
    EXPECT_EQ(data->GetRawPointerPress(), icon);
    EXPECT_EQ(data->GetPointerPress(), panel); // the disabled handler on `row` is passed over
    // Two pixels away from the press but over the same icon, so the click still follows.
    Events().PointerUp(0, Vector2(12, 12));
    // Pointer 0 is a touch, so the exit comes with the release, after the click. The filter text
    // selects only the pointer entries of the panel.
    EXPECT_EQ(enginetest::Filter(journal, "panel.OnPointer"),
              (Journal{"panel.OnPointerEnter", "panel.OnPointerDown", "panel.OnPointerUp", "panel.OnPointerClick",
                       "panel.OnPointerExit"}));
    EXPECT_TRUE(enginetest::Filter(journal, "row.").empty());
}

TEST(EventSystemRouting, AClickNeedsTheReleaseOverThePressedObjectAndCountsQuickRepeats)
{
    GameObject* canvas = MakeCanvas();
    GameObject* a = MakeBox(canvas, "a", Rect(0, 0, 100, 100));
    GameObject* b = MakeBox(canvas, "b", Rect(200, 0, 100, 100));
    Journal journal;
    std::vector<int> counts;
    // The click count is read inside the handler, as the value that goes with that one click.
    Listen(a, journal, "a")->action = [&](const std::string& handler, PointerEventData& data) {
        if (handler == "OnPointerClick")
            counts.push_back(data.GetClickCount());
    };
    Listen(b, journal, "b");
    // Released elsewhere: the drag threshold is not what stops it (no drag handler here).
    Events().PointerDown(0, Vector2(50, 50));
    // Neither box gets a click: `a` because the release was elsewhere, `b` because it was never
    // pressed. The release itself still goes to the pressed box.
    Events().PointerUp(0, Vector2(250, 50));
    EXPECT_TRUE(enginetest::Filter(journal, "a.OnPointerClick").empty());
    EXPECT_TRUE(enginetest::Filter(journal, "b.OnPointerClick").empty());
    EXPECT_EQ(enginetest::Filter(journal, "a.OnPointerUp").size(), 1u);

    Events().PointerDown(0, Vector2(50, 50));
    Events().PointerUp(0, Vector2(50, 50));
    // A tenth of a second is short enough to continue the run, so the next click counts 3.
    Engine::Step(0.1f);
    Events().PointerDown(0, Vector2(50, 50));
    Events().PointerUp(0, Vector2(50, 50));
    // Half a second breaks the run, and the count starts again at 1.
    Engine::Step(0.5f);
    Events().PointerDown(0, Vector2(50, 50));
    Events().PointerUp(0, Vector2(50, 50));
    EXPECT_EQ(counts, (std::vector<int>{2, 3, 1})); // the first release elsewhere was press 1
}

TEST(EventSystemDrag, TheThresholdTurnsAPressAndMovesIntoADragAndTheDraggedPressStillClicks)
{
    GameObject* canvas = MakeCanvas();
    GameObject* item = MakeBox(canvas, "item", Rect(0, 0, 100, 100));
    Journal journal;
    Listen(item, journal, "item");

    // Set here, so the distances below do not depend on the default.
    Events().SetPixelDragThreshold(10);
    Events().PointerDown(0, Vector2(50, 50));
    Events().PointerMove(0, Vector2(56, 50)); // 6 pixels from the press: no drag yet
    EXPECT_FALSE(Events().GetPointerEventData(0)->IsDragging());
    // Reaching the threshold exactly is enough. This one move causes both OnBeginDrag and the
    // first OnDrag; the next move adds the second OnDrag.
    Events().PointerMove(0, Vector2(60, 50)); // 10: the drag begins
    Events().PointerMove(0, Vector2(70, 55));
    Events().PointerUp(0, Vector2(70, 55));
    // One object took both the press and the drag, so the press was never let go.
    EXPECT_EQ(journal, (Journal{"item.OnPointerEnter", "item.OnPointerDown", "item.OnInitializePotentialDrag",
                                "item.OnBeginDrag", "item.OnDrag", "item.OnDrag", "item.OnPointerUp",
                                "item.OnPointerClick", "item.OnEndDrag", "item.OnPointerExit"}));
}

TEST(EventSystemDrag, ADragOfAnotherObjectReleasesThePressAndNoClickFollows)
{
    GameObject* canvas = MakeCanvas();
    GameObject* list = MakeBox(canvas, "list", Rect(0, 0, 400, 400));
    GameObject* item = MakeBox(list, "item", Rect(0, 0, 100, 100));
    Journal journal;
    // The list has a handler for every event, but the item is nearer for presses and clicks, so
    // the list gets only hover and drag calls.
    Listen(list, journal, "list");
    // The item handles only presses and clicks.
    struct Pressable : Behaviour, IPointerDownHandler, IPointerUpHandler, IPointerClickHandler {
        explicit Pressable(Journal& j) : journal(j) {}
        void OnPointerDown(PointerEventData&) override { journal.push_back("item.OnPointerDown"); }
        void OnPointerUp(PointerEventData&) override { journal.push_back("item.OnPointerUp"); }
        void OnPointerClick(PointerEventData&) override { journal.push_back("item.OnPointerClick"); }
        // The same journal that the list's listener writes to; the tests tell the two apart by
        // their prefix.
        Journal& journal;
    };
    item->AddComponent<Pressable>(journal);
    std::vector<Vector2> deltas;
    // The listener was added above without an action, so it is looked up again to get one.
    list->GetComponent<PointerJournal>()->action = [&](const std::string& handler, PointerEventData& data) {
        if (handler == "OnDrag")
            deltas.push_back(data.GetDelta());
        if (handler == "OnBeginDrag") {
            // While the drag begins, the press can still become a click. That is lost only
            // afterwards, when the drag turns out to belong to another object than the press.
            EXPECT_TRUE(data.IsEligibleForClick());
        }
    };

    Events().PointerDown(0, Vector2(50, 50));
    // Twenty pixels pass the threshold in a single move, so the drag begins here.
    Events().PointerMove(0, Vector2(50, 70));
    Events().PointerMove(0, Vector2(50, 75));
    Events().PointerUp(0, Vector2(50, 75));
    // The item gets its OnPointerUp, so it is not left looking pressed, but no click.
    EXPECT_EQ(enginetest::Filter(journal, "item."), (Journal{"item.OnPointerDown", "item.OnPointerUp"}));
    EXPECT_EQ(enginetest::Filter(journal, "list.On") ,
              (Journal{"list.OnPointerEnter", "list.OnInitializePotentialDrag", "list.OnBeginDrag", "list.OnDrag",
                       "list.OnDrag", "list.OnEndDrag", "list.OnPointerExit"}));
    // The delta is the step since the previous position, not the distance from the press: 50 to 70
    // gives 20, then 70 to 75 gives 5. The move that begins the drag reports its whole step.
    EXPECT_EQ(deltas, (std::vector<Vector2>{Vector2(0, 20), Vector2(0, 5)}));
}

TEST(EventSystemDrag, AHandlerCanTurnTheThresholdOffSoTheFirstMoveDrags)
{
    GameObject* canvas = MakeCanvas();
    GameObject* knob = MakeBox(canvas, "knob", Rect(0, 0, 100, 100));
    Journal journal;
    // OnInitializePotentialDrag comes with the press, before any move, so this is the time to
    // switch the threshold off.
    Listen(knob, journal, "knob")->action = [](const std::string& handler, PointerEventData& data) {
        if (handler == "OnInitializePotentialDrag")
            data.SetUseDragThreshold(false);
    };
    Events().PointerDown(0, Vector2(50, 50));
    // One pixel would fall short of an ordinary threshold.
    Events().PointerMove(0, Vector2(51, 50));
    EXPECT_EQ(enginetest::Filter(journal, "knob.OnBeginDrag").size(), 1u);
    EXPECT_TRUE(Events().GetPointerEventData(0)->IsDragging());
}

TEST(EventSystemHover, EnterAndExitFollowThePointerAndSharedParentsStayHovered)
{
    GameObject* canvas = MakeCanvas();
    GameObject* panel = MakeBox(canvas, "panel", Rect(0, 0, 400, 100));
    GameObject* left = MakeBox(panel, "left", Rect(0, 0, 100, 100));
    GameObject* right = MakeBox(panel, "right", Rect(200, 0, 100, 100));
    Journal journal;
    Listen(panel, journal, "panel");
    Listen(left, journal, "left");
    Listen(right, journal, "right");

    Events().PointerMove(-1, Vector2(50, 50));
    // The pointer goes straight from one child to the other. The panel is a parent of both, so it
    // gets neither an exit nor a second enter.
    Events().PointerMove(-1, Vector2(250, 50));
    EXPECT_TRUE(Events().IsPointerOverGameObject(-1));
    // The canvas counts as hovered although no handler sits on it.
    EXPECT_EQ(Events().GetPointerEventData(-1)->GetHovered().size(), 3u); // right, panel, canvas
    Events().PointerMove(-1, Vector2(900, 900));
    EXPECT_FALSE(Events().IsPointerOverGameObject(-1));
    // Entering runs from the child up to the parent, and leaving takes the same order. The panel
    // has one enter and one exit for the whole path.
    EXPECT_EQ(journal, (Journal{"left.OnPointerEnter", "panel.OnPointerEnter", "left.OnPointerExit",
                                "right.OnPointerEnter", "right.OnPointerExit", "panel.OnPointerExit"}));

    // A mouse keeps hovering after its release; a touch leaves.
    journal.clear();
    // The mouse was outside at (900, 900), so this press also enters `left`, and the release must
    // not undo that.
    Events().PointerDown(-1, Vector2(50, 50));
    Events().PointerUp(-1, Vector2(50, 50));
    EXPECT_TRUE(enginetest::Filter(journal, "left.OnPointerExit").empty());
    // A touch has no position once it is lifted, so the object it was over gets its exit at the
    // release.
    Events().PointerDown(3, Vector2(250, 50));
    Events().PointerUp(3, Vector2(250, 50));
    EXPECT_EQ(enginetest::Filter(journal, "right.OnPointerExit").size(), 1u);
}

// A box whose handlers misbehave.
class EventSystemFailures : public ::testing::Test {
protected:
    // Declared first, so it is built before the other members and destroyed after them.
    LogCapture log;
    GameObject* canvas = MakeCanvas();
    GameObject* box = MakeBox(canvas, "box", Rect(0, 0, 100, 100));
    Journal journal;
};

TEST_F(EventSystemFailures, AThrowingHandlerIsLoggedAndTheOthersStillRun)
{
    // Only OnPointerDown throws. Both listeners sit on the same box, so the second one shows that
    // the error does not stop the event from going further.
    Listen(box, journal, "first")->action = [](const std::string& handler, PointerEventData&) {
        if (handler == "OnPointerDown")
            throw std::runtime_error("handler failed");
    };
    Listen(box, journal, "second");
    Events().PointerDown(0, Vector2(10, 10));
    Events().PointerUp(0, Vector2(10, 10));
    EXPECT_EQ(log.Count(LogType::Exception, "handler failed"), 1);
    EXPECT_EQ(enginetest::Filter(journal, "second.OnPointerDown").size(), 1u);
    // The press survives the exception as well, because the release still ends in a click.
    EXPECT_EQ(enginetest::Filter(journal, "second.OnPointerClick").size(), 1u);
}

TEST_F(EventSystemFailures, AHandlerThatDestroysTheObjectsEndsNothingElse)
{
    // The box goes away in the middle of its own press, while the event system is still handling
    // that event.
    Listen(box, journal, "box")->action = [this](const std::string& handler, PointerEventData&) {
        if (handler == "OnPointerDown")
            Object::DestroyImmediate(box);
    };
    Events().PointerDown(0, Vector2(10, 10));
    // The box is gone, so the move and the release reach no handler and the journal ends with the
    // press.
    Events().PointerMove(0, Vector2(40, 40));
    Events().PointerUp(0, Vector2(40, 40));
    EXPECT_EQ(enginetest::Filter(journal, "box."), (Journal{"box.OnPointerEnter", "box.OnPointerDown"}));
    // The pointer's record must read as null for the destroyed object and not keep a dangling
    // pointer.
    EXPECT_EQ(Events().GetPointerEventData(0)->GetPointerPress(), nullptr);

    // Pressing twice or releasing a pointer that is up is refused with a warning.
    Events().PointerDown(0, Vector2(10, 10));
    // The second press is refused without ending the first, so the release that follows is a valid
    // one and only the last release is too many.
    Events().PointerDown(0, Vector2(10, 10));
    Events().PointerUp(0, Vector2(10, 10));
    Events().PointerUp(0, Vector2(10, 10));
    // The text is matched in full and includes the pointer id, so a change to the wording has to
    // be made here too.
    EXPECT_EQ(log.Count(LogType::Warning, "EventSystem: pointer 0 is pressed while already down; the press is ignored."), 1);
    EXPECT_EQ(log.Count(LogType::Warning, "EventSystem: pointer 0 is released while not down; the release is ignored."), 1);
}

TEST(EventSystemScroll, ScrollsGoToTheNearestScrollHandler)
{
    GameObject* canvas = MakeCanvas();
    GameObject* list = MakeBox(canvas, "list", Rect(0, 0, 400, 400));
    // It lies on top of the list at (10, 10), so the scroll hits it first and has to climb to its
    // parent.
    MakeBox(list, "item", Rect(0, 0, 100, 100)); // hit, but without a scroll handler
    Journal journal;
    Vector2 seen;
    // The delta is copied inside the handler, since it can no longer be read from the event data
    // afterwards.
    Listen(list, journal, "list")->action = [&](const std::string& handler, PointerEventData& data) {
        if (handler == "OnScroll")
            seen = data.GetScrollDelta();
    };
    Events().Scroll(-1, Vector2(10, 10), Vector2(0, 3));
    EXPECT_EQ(seen, Vector2(0, 3));
    EXPECT_FALSE(Events().GetPointerEventData(-1)->IsScrolling()); // the delta belongs to that one event
}

TEST(EventSystemReset, ResetForgetsPointersAndTheirRecordsReadAsDestroyed)
{
    // The first move of a pointer creates its record; no canvas or hit is needed.
    Events().PointerMove(-1, Vector2(1, 1));
    Ref<PointerEventData> data(Events().GetPointerEventData(-1));
    // Shows that the reference was live before the reset, without which the check after it would
    // prove nothing.
    ASSERT_TRUE(data);
    Events().Reset();
    // The reference notices that the record was destroyed, so code that holds one across a reset
    // can test it before use.
    EXPECT_FALSE(data);
    EXPECT_EQ(Events().GetPointerEventData(-1), nullptr);
}
