// The view life cycle: the order of its steps, its one-shot events, and what the state does to the canvas and
// canvas group.
#include "tests/ui/view_test_support.h"

#include "tests/support/game_folder.h"
#include "tests/support/log_capture.h"

#include "core/errors.h"

#include "engine/catalog/catalog.h"
#include "engine/documents/instantiate.h"
#include "engine/documents/type_registry.h"
#include "engine/object.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Corvane::UI::UIViewBase;
using CorvaneTest::LogCapture;
using CorvaneTest::MakeView;
using CorvaneTest::ManualView;
using engine::LogType;
using Status = UIViewBase::Status;
using Journal = std::vector<std::string>;

// "<event> <status> canvas:<on|off> interactable:<yes|no>", as a handler sees the view.
std::string Seen(const std::string& event, const ManualView& view)
{
    // The view must have a canvas and a group, since neither pointer is checked. The status is
    // written as its number, so a hide that has just begun gives "Hiding 2 canvas:on
    // interactable:no".
    return event + " " + std::to_string(static_cast<int>(view.GetViewStatus())) +
           " canvas:" + (view.GetCanvas()->IsEnabled() ? "on" : "off") +
           " interactable:" + (view.GetCanvasGroup()->GetInteractable() ? "yes" : "no");
}

// Events go into the same journal as the OnShow, OnHide and OnLoop steps, so a single list shows
// the order of both. The handlers are one-shot: each one notes the next raise of its event and no
// later one.
void JournalEvents(ManualView& view)
{
    view.Showing().Add([&view] { view.journal->push_back(Seen("Showing", view)); });
    view.Shown().Add([&view] { view.journal->push_back(Seen("Shown", view)); });
    view.Hiding().Add([&view] { view.journal->push_back(Seen("Hiding", view)); });
    view.Hidden().Add([&view] { view.journal->push_back(Seen("Hidden", view)); });
}

TEST(UIViewBaseTest, WakingFindsItsCanvasAndGroupAndTurnsTheExtraShaderChannelsOff)
{
    engine::GameObject* object = engine::GameObject::Create("View");
    auto* canvas = object->AddComponent<engine::Canvas>();
    auto* group = object->AddComponent<engine::CanvasGroup>();
    canvas->SetAdditionalShaderChannels(engine::AdditionalCanvasShaderChannels::Normal);
    // The view is added last because adding it wakes it, and waking is when it looks for the
    // canvas and group beside it and clears the channels set above.
    auto* view = object->AddComponent<ManualView>();

    EXPECT_EQ(view->GetCanvas(), canvas);
    EXPECT_EQ(view->GetCanvasGroup(), group);
    EXPECT_EQ(canvas->GetAdditionalShaderChannels(), engine::AdditionalCanvasShaderChannels::None);
    // Never shown, it reports Showing.
    EXPECT_EQ(view->GetViewStatus(), Status::Showing);
    EXPECT_TRUE(view->GetControlInteractable());
    // Looking for the base class finds the derived view, which is how the Lua view manager gets at
    // a view too.
    EXPECT_EQ(object->GetComponent<UIViewBase>(), view);
}

TEST(UIViewBaseTest, AHideAndAShowRunTheirStepsInOrderAndDriveCanvasAndGroup)
{
    ManualView* view = MakeView();
    JournalEvents(*view);

    // The hide comes first so that the show after it starts with the canvas off and has to turn it
    // on.
    view->Hide();
    view->EndHide();
    EXPECT_EQ(view->GetViewStatus(), Status::Hidden);
    view->Show();
    EXPECT_EQ(view->GetViewStatus(), Status::Showing);
    view->EndShow();
    EXPECT_EQ(view->GetViewStatus(), Status::Loop);

    // In each step the canvas and group change first, then the event is raised, and the view's own
    // hook runs last: Hiding before OnHide, Showing before OnShow, Shown before OnLoop.
    const Journal expected = {
        "Hiding 2 canvas:on interactable:no",
        "OnHide",
        "Hidden 3 canvas:off interactable:no",
        // Showing sees the canvas already on and the view not interactable.
        "Showing 0 canvas:on interactable:no",
        "OnShow",
        "Shown 1 canvas:on interactable:yes",
        "OnLoop",
    };
    EXPECT_EQ(*view->journal, expected);
}

TEST(UIViewBaseTest, EventsAndCallbacksRunOnceEachAndOnlyForTheEndTheyWaitFor)
{
    ManualView* view = MakeView();
    std::string calls;
    view->Shown().Add([&] { calls += "[listener]"; });
    // The callback joins the listener in Shown, and nothing runs yet, since only EndShow raises
    // that event.
    view->Show([&] { calls += "[first show]"; });
    // Interrupted by a hide: the callback stays in Shown.
    view->Hide([&] { calls += "[hidden]"; });
    EXPECT_EQ(calls, "");
    // This raises Hidden alone, so the listener and the first callback go on waiting in Shown.
    view->EndHide();
    EXPECT_EQ(calls, "[hidden]");

    // Shown now holds three handlers, and they run in the order in which they were added: the
    // listener, the first callback, the second callback.
    view->Show([&] { calls += "[second show]"; });
    view->EndShow();
    EXPECT_EQ(calls, "[hidden][listener][first show][second show]");

    // A full round with nothing added leaves calls as it was, which shows that every raise emptied
    // its event.
    view->Show();
    view->EndShow();
    view->Hide();
    view->EndHide();
    EXPECT_EQ(calls, "[hidden][listener][first show][second show]");
    EXPECT_TRUE(view->Shown().IsEmpty());
    EXPECT_TRUE(view->Hidden().IsEmpty());
}

TEST(UIViewBaseTest, WithControlInteractableOffTheGroupsFlagNeverChanges)
{
    // Both starting values are needed. With true alone, a Shown step that wrongly set the flag to
    // true would go unnoticed, and with false alone so would a Showing or Hiding step that cleared
    // it.
    for (const bool interactable : {true, false}) {
        SCOPED_TRACE(interactable);
        ManualView* view = MakeView();
        view->SetControlInteractable(false);
        view->GetCanvasGroup()->SetInteractable(interactable);

        view->Show();
        EXPECT_EQ(view->GetCanvasGroup()->GetInteractable(), interactable);
        view->EndShow();
        EXPECT_EQ(view->GetCanvasGroup()->GetInteractable(), interactable);
        view->Hide();
        EXPECT_EQ(view->GetCanvasGroup()->GetInteractable(), interactable);
        view->EndHide();
        EXPECT_EQ(view->GetCanvasGroup()->GetInteractable(), interactable);
        EXPECT_FALSE(view->GetCanvas()->IsEnabled()); // the canvas still follows the state
    }
}

TEST(UIViewBaseTest, SetVisibleLeavesTheStateAndALaterHideStillRunsItsPresentation)
{
    ManualView* view = MakeView();
    view->Show();
    view->EndShow();

    // SetVisible works beside the status: it switches the canvas and the raycasts and leaves the
    // interactable flag alone.
    view->SetVisible(false);
    EXPECT_EQ(view->GetViewStatus(), Status::Loop);
    EXPECT_FALSE(view->GetCanvas()->IsEnabled());
    EXPECT_FALSE(view->GetCanvasGroup()->GetBlocksRaycasts());
    EXPECT_TRUE(view->GetCanvasGroup()->GetInteractable());

    view->Hide();
    // The hide starts from Loop as usual although the canvas is already off, so its presentation
    // still runs.
    EXPECT_EQ(view->journal->back(), "OnHide");
    EXPECT_EQ(view->GetViewStatus(), Status::Hiding);

    view->SetVisible(true);
    EXPECT_TRUE(view->GetCanvas()->IsEnabled());
    EXPECT_TRUE(view->GetCanvasGroup()->GetBlocksRaycasts());
    // Making the view visible in the middle of a hide does not cancel the hide.
    EXPECT_EQ(view->GetViewStatus(), Status::Hiding);
}

TEST(UIViewBaseTest, AStatusOutsideTheEnumerationIsRefusedAndChangesNothing)
{
    ManualView* view = MakeView();
    view->Show();
    view->EndShow();
    // Valid statuses run from 0 to 3, so -1 and 4 lie just outside each end.
    for (const int value : {-1, 4, 100}) {
        SCOPED_TRACE(value);
        // ForceStatus casts the number without a check, so the refusal comes from SetViewStatus.
        // It must come before the canvas and group are touched, or the checks below would not find
        // the Loop state whole.
        EXPECT_THROW(view->ForceStatus(value), Corvane::ArgumentOutOfRangeException);
        EXPECT_EQ(view->GetViewStatus(), Status::Loop);
        EXPECT_TRUE(view->GetCanvas()->IsEnabled());
        EXPECT_TRUE(view->GetCanvasGroup()->GetInteractable());
    }
}

TEST(UIViewBaseTest, AMissingCanvasOrGroupIsLeftOutWithOneWarningForEach)
{
    // The two counts are totals over everything a case does, so 1 means that the view warns once
    // and then stays quiet.
    struct Case {
        bool canvas;
        bool group;
        bool controlInteractable;
        int canvasWarnings;
        int groupWarnings;
    };
    // The third case differs from the second in controlInteractable alone. Changes of state then
    // have no need of the group, but SetVisible still has, so the count stays at 1.
    const Case cases[] = {
        {false, true, true, 1, 0},  // only SetVisible needs the canvas
        {true, false, true, 0, 1},  // every state change and SetVisible need the group
        {true, false, false, 0, 1}, // SetVisible alone
        {false, false, true, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.canvas << c.group << c.controlInteractable);
        // A new capture for each case starts the counts at zero.
        LogCapture log;
        ManualView* view = MakeView("Bare", c.canvas, c.group);
        view->SetControlInteractable(c.controlInteractable);

        // Each round calls SetVisible twice, so a warning that was not held back after its first
        // time would be counted four times or more.
        for (int round = 0; round < 2; ++round) {
            view->Show();
            view->EndShow();
            view->SetVisible(false);
            view->SetVisible(true);
            view->Hide();
            view->EndHide();
        }

        EXPECT_EQ(view->GetViewStatus(), Status::Hidden);
        EXPECT_EQ(log.CountContaining(LogType::Warning, "The view Bare has no Canvas on"), c.canvasWarnings);
        EXPECT_EQ(log.CountContaining(LogType::Warning, "The view Bare has no CanvasGroup"), c.groupWarnings);
        if (c.group) {
            // Just the first case gets here. The last SetVisible left the flag true, and the hide
            // that followed did not clear it.
            EXPECT_TRUE(view->GetCanvasGroup()->GetBlocksRaycasts());
        }
    }
}

TEST(UIViewBaseTest, AShownHandlerThatShowsAViewThatEndsAtOnceRunsOnceAndItsCallbackIsKept)
{
    ManualView* view = MakeView();
    // Show raises Shown before it returns, so the handler's own Show re-enters the raise that is
    // running it.
    view->endsAtOnce = true;
    int handlerRuns = 0;
    int callbackRuns = 0;
    view->Shown().Add([&] {
        ++handlerRuns;
        view->Show([&] { ++callbackRuns; });
    });

    view->Show();

    // A raise takes its handlers off the event before it runs them, so the nested one finds the
    // new callback and nothing else. If the event were emptied only afterwards, the handler would
    // meet itself again without end.
    EXPECT_EQ(handlerRuns, 1);
    EXPECT_EQ(callbackRuns, 1);
    EXPECT_EQ(view->GetViewStatus(), Status::Loop);
    EXPECT_TRUE(view->Shown().IsEmpty());
}

TEST(UIViewBaseTest, AHandlerAddedWhileAnEventIsRaisedWaitsForTheNextRaise)
{
    ManualView* view = MakeView();
    int late = 0;
    view->Showing().Add([&] { view->Showing().Add([&] { ++late; }); });

    view->Show();
    EXPECT_EQ(late, 0);
    // Showing a view that is already in Showing raises the event again, and the handler that
    // waited takes late from 0 to 1.
    view->Show();
    EXPECT_EQ(late, 1);
}

TEST(UIViewBaseTest, AFailingHandlerIsLoggedAndThePresentationStillStarts)
{
    LogCapture log;
    ManualView* view = MakeView();
    bool second = false;
    // The failing handler comes first, so second can become true only if the raise goes on past
    // the exception.
    view->Showing().Add([] { throw std::runtime_error("listener broke"); });
    view->Showing().Add([&] { second = true; });

    view->Show();

    EXPECT_TRUE(second);
    EXPECT_EQ(log.CountContaining(LogType::Exception, "listener broke"), 1);
    // OnShow follows the Showing event, so finding it last in the journal shows that the exception
    // did not leave the raise.
    EXPECT_EQ(view->journal->back(), "OnShow");
}

TEST(UIViewBaseTest, AHandlerThatDestroysTheViewAtOnceEndsTheStepThere)
{
    // Each case pairs a step with the accessor of the event it raises, held as a member function
    // pointer, so that one body can test all three.
    struct Case {
        const char* name;
        void (*run)(ManualView& view);
        engine::Event<>& (UIViewBase::*event)();
    };
    const Case cases[] = {
        {"Showing", [](ManualView& v) { v.Show(); }, &UIViewBase::Showing},
        {"Hiding", [](ManualView& v) { v.Hide(); }, &UIViewBase::Hiding},
        {"Shown", [](ManualView& v) { v.EndShow(); }, &UIViewBase::Shown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualView* view = MakeView();
        // This copy of the shared pointer keeps the journal readable after the view is destroyed,
        // when view itself must no longer be dereferenced.
        const auto journal = view->journal;
        // A Ref turns false once its object is destroyed, which a raw pointer cannot show.
        const engine::Ref<ManualView> held(view);
        (view->*c.event)().Add([view] { engine::Object::DestroyImmediate(view->GetGameObject()); });
        // Its handler is added behind the one that destroys the view, so it runs when the view is
        // already gone. It touches nothing but this local flag.
        bool laterCallback = false;
        (view->*c.event)().Add([&] { laterCallback = true; });

        c.run(*view);

        EXPECT_FALSE(held);
        EXPECT_TRUE(laterCallback); // the raise had already taken its handlers
        // An empty journal means that no OnShow, OnHide or OnLoop followed the event. The message
        // is built only on a failure, so front() is not called on an empty list.
        EXPECT_TRUE(journal->empty()) << journal->front();
    }
}

TEST(UIViewBaseTest, TemplatesSetControlInteractableAndViewsWakeWithTheirChannelsOff)
{
    // The template names this test type in its JSON, so it has to be registered before the load.
    engine::ComponentTypes::Register<ManualView>("ManualView");
    CorvaneTest::GameFolder folder;
    // Both canvases start with channels set, 25 and 1, so that finding None later proves waking
    // cleared them. "Plain" leaves ControlInteractable out and so shows its default.
    folder.Write("Assets/Views.template", R"({"name": "Views", "children": [
      {"name": "Free", "components": [
        {"type": "Canvas", "fields": {"additionalShaderChannels": 25}}, {"type": "CanvasGroup"},
        {"type": "ManualView", "fields": {"ControlInteractable": false}}]},
      {"name": "Plain", "components": [
        {"type": "Canvas", "fields": {"additionalShaderChannels": 1}}, {"type": "CanvasGroup"},
        {"type": "ManualView"}]}]})");
    engine::CatalogHandle handle = engine::Catalog::LoadAssetAsync<engine::GameObject>("Assets/Views.template");
    handle.WaitForCompletion();
    // An ASSERT stops the test here after a failed load, before the result is dereferenced.
    ASSERT_EQ(handle.Status(), engine::CatalogStatus::Succeeded) << handle.Error();

    engine::GameObject* views = engine::Instantiate(*handle.Result<engine::GameObject>());
    auto* free = views->GetTransform()->Find("Free")->GetGameObject()->GetComponent<UIViewBase>();
    auto* plain = views->GetTransform()->Find("Plain")->GetGameObject()->GetComponent<UIViewBase>();

    EXPECT_FALSE(free->GetControlInteractable());
    EXPECT_TRUE(plain->GetControlInteractable());
    for (UIViewBase* view : {free, plain})
        EXPECT_EQ(view->GetCanvas()->GetAdditionalShaderChannels(), engine::AdditionalCanvasShaderChannels::None);
}

} // namespace
