// The controls that show their selection state, and a toggle its value, through state-action groups.
#include "tests/ui_animation/sag_test_support.h"

#include "ui_animation/button_sag.h"
#include "ui_animation/toggle_sag.h"

#include "engine/application.h"
#include "engine/engine.h"
#include "engine/events/pointer_event_data.h"
#include "engine/ui/toggle_group.h"

using namespace CorvaneTest;
using Corvane::StateActionGroup::ButtonSAG;
using Corvane::StateActionGroup::ToggleSAG;

namespace {

// Sends pointer, selection and value calls to a ButtonSAG or ToggleSAG and compares the name of
// the state its group ends up in. The groups come from StatesOn and hold no records, so a switch
// shows in the active state name and nowhere else. A button finds the group on its own object,
// while a toggle is handed two groups, one for selection and one for its value, before it is
// activated. The toggle's first value appears with a frame step; later changes appear at once.
constexpr auto SELECTION_STATES = {"Normal", "Highlighted", "Pressed", "Selected", "Disabled"};

// Restores play mode after tests of the editor preview.
class SagControlTest : public ::testing::Test {
protected:
    // Play mode is static and outlives a test, so one that leaves it off, or stops early at an
    // ASSERT, would otherwise change the tests after it.
    ~SagControlTest() override { engine::Application::SetIsPlaying(true); }

    // GiveStates appends, so one group knows all seven names and can serve as a selection group or
    // as an on/off group.
    static SAG* StatesOn(engine::GameObject* object)
    {
        auto* sag = object->AddComponent<SAG>();
        GiveStates(*sag, SELECTION_STATES);
        GiveStates(*sag, {"On", "Off"});
        return sag;
    }

    engine::PointerEventData pointer{-1};
    LogCapture log;
};

TEST_F(SagControlTest, AButtonSwitchesItsObjectsGroupToItsSelectionStateWithSelectedShownAsNormal)
{
    engine::GameObject* object = engine::GameObject::Create("Play");
    // Added before the button, which is given no group by hand: GetSAG has to find this one on the
    // same object.
    SAG* sag = StatesOn(object);
    auto* button = object->AddComponent<ButtonSAG>();
    ASSERT_EQ(button->GetSAG(), sag);
    EXPECT_EQ(sag->GetActiveStateName(), "Normal");

    struct Case {
        const char* action;
        void (*act)(ButtonSAG&, engine::PointerEventData&);
        const char* state;
    };
    // The rows run in order on one button, each starting from what the row before left. No row
    // sends a pointer exit, so once the selection is gone the button falls back to "Highlighted"
    // rather than "Normal".
    const Case cases[] = {
        {"enter", [](ButtonSAG& b, engine::PointerEventData& p) { b.OnPointerEnter(p); }, "Highlighted"},
        {"press", [](ButtonSAG& b, engine::PointerEventData& p) { b.OnPointerDown(p); }, "Pressed"},
        // The press selected it.
        {"release", [](ButtonSAG& b, engine::PointerEventData& p) { b.OnPointerUp(p); }, "Normal"},
        {"deselect", [](ButtonSAG& b, engine::PointerEventData&) { b.OnDeselect(); }, "Highlighted"},
        {"disable", [](ButtonSAG& b, engine::PointerEventData&) { b.SetInteractable(false); }, "Disabled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        c.act(*button, pointer);
        EXPECT_EQ(sag->GetActiveStateName(), c.state);
    }
}

TEST_F(SagControlTest, OutsidePlayModeOrWithoutAGroupAButtonSwitchesNothing)
{
    engine::GameObject* object = engine::GameObject::Create("Play");
    SAG* sag = StatesOn(object);
    auto* button = object->AddComponent<ButtonSAG>();
    // Turned off after the button has shown "Normal". In play mode the same press would give
    // "Pressed".
    engine::Application::SetIsPlaying(false);
    button->OnPointerDown(pointer);
    EXPECT_EQ(sag->GetActiveStateName(), "Normal");

    // Playing again, so that the second half depends on the absent group alone.
    engine::Application::SetIsPlaying(true);
    auto* alone = engine::GameObject::Create("Alone")->AddComponent<ButtonSAG>();
    alone->OnPointerDown(pointer);
    EXPECT_EQ(alone->GetSAG(), nullptr);
    EXPECT_EQ(log.Count(engine::LogType::Error) + log.Count(engine::LogType::Exception), 0);
}

class ToggleSagTest : public SagControlTest {
protected:
    // A toggle under `parent` with its selection and on/off groups on objects of their own.
    ToggleSAG* MakeToggle(engine::GameObject* parent, bool on)
    {
        engine::GameObject* object = engine::GameObject::Create("Sound", parent ? parent->GetTransform() : nullptr);
        // Inactive during the setup, so that the value and both groups are in place when
        // SetActive(true) wakes the toggle.
        object->SetActive(false);
        auto* toggle = object->AddComponent<ToggleSAG>();
        toggle->SetIsOnWithoutNotify(on);
        stateSag = StatesOn(engine::GameObject::Create("Look"));
        onOffSag = StatesOn(engine::GameObject::Create("Value"));
        toggle->SetStateSAG(stateSag);
        toggle->SetOnOffSAG(onOffSag);
        object->SetActive(true);
        return toggle;
    }

    // Both point at the groups of the toggle made last; another MakeToggle call replaces them.
    SAG* stateSag = nullptr;
    SAG* onOffSag = nullptr;
};

TEST_F(ToggleSagTest, ItShowsItsValueFromItsStartAndEveryChangeAfter)
{
    ToggleSAG* toggle = MakeToggle(nullptr, true);
    // Activation alone does not show the value; the first frame does.
    EXPECT_EQ(onOffSag->GetActiveStateName(), "");
    engine::Engine::Step(FRAME);
    EXPECT_EQ(onOffSag->GetActiveStateName(), "On");

    toggle->SetIsOn(false);
    EXPECT_EQ(onOffSag->GetActiveStateName(), "Off");
    toggle->OnPointerClick(pointer);
    EXPECT_EQ(onOffSag->GetActiveStateName(), "On");

    toggle->OnPointerDown(pointer);
    EXPECT_EQ(stateSag->GetActiveStateName(), "Pressed");
    // The pointer never entered the toggle and selected is shown as normal, so the release leads
    // to "Normal".
    toggle->OnSelect();
    toggle->OnPointerUp(pointer);
    EXPECT_EQ(stateSag->GetActiveStateName(), "Normal");
}

TEST_F(ToggleSagTest, ItJoinsTheToggleGroupOfItsParentOrNone)
{
    engine::GameObject* options = engine::GameObject::Create("Options");
    auto* group = options->AddComponent<engine::ToggleGroup>();
    ToggleSAG* first = MakeToggle(options, true);
    ToggleSAG* second = MakeToggle(options, false);
    engine::Engine::Step(FRAME);
    EXPECT_EQ(first->GetGroup(), group);
    EXPECT_EQ(second->GetGroup(), group);

    // Turning the second on turns the first off, which shows that the group really governs both
    // and is not merely reported by GetGroup.
    second->SetIsOn(true);
    EXPECT_FALSE(first->GetIsOn());

    // A group set elsewhere is given up for the parent's (here: none) when it is enabled again.
    ToggleSAG* loose = MakeToggle(nullptr, false);
    loose->SetEnabled(false);
    loose->SetGroup(group);
    loose->SetEnabled(true);
    EXPECT_EQ(loose->GetGroup(), nullptr);
}

TEST_F(ToggleSagTest, WithoutItsGroupsTheValueIsAnErrorAndTheSelectionIsNotShown)
{
    ToggleSAG* toggle = MakeToggle(nullptr, true);
    // Taken away after activation, when the selection group already shows "Normal", but before the
    // frame that shows the value.
    toggle->SetStateSAG(nullptr);
    toggle->SetOnOffSAG(nullptr);
    engine::Engine::Step(FRAME);
    toggle->SetIsOn(false);
    toggle->OnPointerDown(pointer);
    // One error for the first frame and one for SetIsOn(false). The press adds none, as a
    // selection without a group is passed over silently.
    EXPECT_EQ(log.CountContaining(engine::LogType::Error, "has no on/off SAG"), 2);
    EXPECT_EQ(stateSag->GetActiveStateName(), "Normal");
}

TEST_F(ToggleSagTest, WokenOutsidePlayModeItDoesNotFollowValueChanges)
{
    // Off just while MakeToggle activates the toggle. The first frame runs in play mode and still
    // shows "On", but the later change to off does not reach the group.
    engine::Application::SetIsPlaying(false);
    ToggleSAG* toggle = MakeToggle(nullptr, true);
    engine::Application::SetIsPlaying(true);
    engine::Engine::Step(FRAME);
    EXPECT_EQ(onOffSag->GetActiveStateName(), "On");
    toggle->SetIsOn(false);
    EXPECT_EQ(onOffSag->GetActiveStateName(), "On");
}

} // namespace
