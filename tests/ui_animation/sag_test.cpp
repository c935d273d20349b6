// Switching a state-action group: which behaviours exit and start, in what order, with which record; showing and
// hiding objects; and lists that change while a switch runs.
#include "tests/ui_animation/sag_test_support.h"

#include "engine/behaviour.h"

#include <gmock/gmock.h>

using namespace CorvaneTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Switches a group between states and checks which behaviours exit and start, using behaviours
// that write each call into the fixture's journal. A record belongs to the behaviour whose Id
// equals its target id, and a start entry carries the tag of the record that was applied. Take
// hands over the journal and empties it, so each expectation covers just the switches since the
// last Take. Other tests use object behaviours and look at the objects they show or hide.
class SagTest : public ::testing::Test {
protected:
    SagTest() : sag(engine::GameObject::Create("Panel")->AddComponent<SAG>()) {}

    // The ids count up from 1 in list order on each call, so a test that adds more behaviours
    // picks higher ids itself.
    void AddJournals(int count)
    {
        for (int id = 1; id <= count; ++id)
            sag->Behaviours.push_back(std::make_shared<JournalBehaviour>(id, journal));
    }

    // The entries move out but the vector member stays, so the pointers that the journal
    // behaviours hold to it remain valid.
    std::vector<std::string> Take() { return std::exchange(journal, {}); }

    SAG* sag;
    std::vector<std::string> journal;
    LogCapture log;
};

TEST_F(SagTest, TheFirstSwitchExitsNothingAndLaterOnesExitEveryBehaviourBeforeStartingTheStatesOwn)
{
    AddJournals(3);
    // The records of "A" stand in the reverse of the behaviours' order, to tell the two orders
    // apart. Behaviour 2 has no record there and is not started.
    sag->DataGroups = {Group("A", {std::make_shared<JournalData>(3, "a3"), std::make_shared<JournalData>(1, "a1")}),
                       Group("B", {std::make_shared<JournalData>(2, "b2")})};

    sag->Switch("A");
    // Started in the behaviours' order, not the records'.
    EXPECT_THAT(Take(), ElementsAre("start 1:a1", "start 3:a3"));
    EXPECT_EQ(sag->GetActiveStateName(), "A");

    // All three exit, even behaviour 2, which "A" did not start, and the exits are finished before
    // the first start.
    sag->Switch("B");
    EXPECT_THAT(Take(), ElementsAre("exit 1", "exit 2", "exit 3", "start 2:b2"));

    // The active state again: all of it once more.
    sag->Switch("B");
    EXPECT_THAT(Take(), ElementsAre("exit 1", "exit 2", "exit 3", "start 2:b2"));

    // Setting the name runs the same full switch as Switch does.
    sag->SetActiveStateName("A");
    EXPECT_THAT(Take(), ElementsAre("exit 1", "exit 2", "exit 3", "start 1:a1", "start 3:a3"));
    EXPECT_EQ(sag->GetActiveStateName(), "A");
}

TEST_F(SagTest, AStateWithoutAGroupChangesNothingAtAll)
{
    AddJournals(2);
    sag->DataGroups = {Group("A", {std::make_shared<JournalData>(1, "a1")})};

    // The name has to be looked up before anything is exited or stored, or a wrong name would
    // leave the panel half switched.
    sag->Switch("Missing");
    EXPECT_THAT(Take(), IsEmpty());
    EXPECT_EQ(sag->GetActiveStateName(), "");

    // Still the first switch: nothing is exited.
    sag->Switch("A");
    EXPECT_THAT(Take(), ElementsAre("start 1:a1"));
    sag->Switch("Missing");
    EXPECT_THAT(Take(), IsEmpty());
    EXPECT_EQ(sag->GetActiveStateName(), "A");
    // An unknown state is ignored without so much as a warning.
    EXPECT_EQ(log.Entries().size(), 0U);
}

TEST_F(SagTest, OfTwoGroupsOrRecordsOfOneNameTheFirstCounts)
{
    AddJournals(1);
    // Duplicates are neither merged nor run in turn: one start with the tag "first" is all that
    // happens.
    sag->DataGroups = {Group("A", {std::make_shared<JournalData>(1, "first"), std::make_shared<JournalData>(1, "second")}),
                       Group("A", {std::make_shared<JournalData>(1, "other group")})};
    sag->Switch("A");
    EXPECT_THAT(Take(), ElementsAre("start 1:first"));
}

TEST_F(SagTest, ObjectBehavioursShowAndHideTheirObjectsAndAreCompleteAtOnce)
{
    engine::GameObject* lamp = engine::GameObject::Create("Lamp");
    engine::GameObject* shade = engine::GameObject::Create("Shade");
    // The third behaviour has no object. Its record in "On" is still applied, must log no error,
    // and it counts as complete.
    sag->Behaviours = {std::make_shared<GameObjectActiveBehaviour>(1, lamp),
                       std::make_shared<GameObjectActiveBehaviour>(2, shade),
                       std::make_shared<GameObjectActiveBehaviour>(3, nullptr)};
    sag->DataGroups = {Group("On", {std::make_shared<GameObjectActiveBehaviourData>(1, true),
                                    std::make_shared<GameObjectActiveBehaviourData>(2, false),
                                    std::make_shared<GameObjectActiveBehaviourData>(3, true)}),
                       Group("Off", {std::make_shared<GameObjectActiveBehaviourData>(1, false)})};

    // What the two objects should be after each switch. Exiting "On" does not undo it: the shade,
    // hidden in the second step, is still hidden after the third.
    struct Step {
        const char* state;
        bool lamp;
        bool shade;
    };
    // "Off" has no record for the shade: it stays as "On" left it.
    const Step steps[] = {{"Off", false, true}, {"On", true, false}, {"Off", false, false}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.state);
        sag->Switch(step.state);
        EXPECT_EQ(lamp->IsActiveSelf(), step.lamp);
        EXPECT_EQ(shade->IsActiveSelf(), step.shade);
        for (const auto& behaviour : sag->Behaviours)
            EXPECT_TRUE(behaviour->Complete());
    }

    // Behaviour 1 still refers to the destroyed lamp. The switch passes over it without an error
    // and goes on to the shade.
    engine::Object::DestroyImmediate(lamp);
    sag->Switch("On");
    EXPECT_FALSE(shade->IsActiveSelf());
    EXPECT_EQ(log.Count(engine::LogType::Error), 0);
}

TEST_F(SagTest, ARecordGivenToABehaviourOfAnotherKindIsAnErrorAndChangesNothing)
{
    engine::GameObject* lamp = engine::GameObject::Create("Lamp");
    sag->Behaviours = {std::make_shared<JournalBehaviour>(1, journal),
                       std::make_shared<GameObjectActiveBehaviour>(2, lamp)};
    // The records are crossed: each is addressed to a behaviour of the other kind.
    sag->DataGroups = {Group("Off", {std::make_shared<GameObjectActiveBehaviourData>(1, false),
                                     std::make_shared<JournalData>(2, "wrong")})};
    sag->Switch("Off");
    // The behaviour starts all the same, but with an empty tag, because no record could set one.
    EXPECT_THAT(Take(), ElementsAre("start 1:"));
    // One error, not two: it comes from the object record, while JournalData passes over a
    // behaviour that is not a JournalBehaviour without logging.
    EXPECT_EQ(log.CountContaining(engine::LogType::Error, "applied to a behaviour of another kind"), 1);
    EXPECT_TRUE(lamp->IsActiveSelf());
}

TEST_F(SagTest, FindBehaviourByIdGivesTheFirstOfThatId)
{
    const auto first = std::make_shared<JournalBehaviour>(4, journal);
    const auto second = std::make_shared<JournalBehaviour>(4, journal);
    sag->Behaviours = {std::make_shared<JournalBehaviour>(1, journal), first, second};
    // Two behaviours share id 4. The pointers are compared, so the later one would not pass even
    // though it looks the same.
    EXPECT_EQ(sag->FindBehaviourById(4), first);
    EXPECT_EQ(sag->FindBehaviourById(9), nullptr);
}

// Empties its group's lists when its object is shown, as a game's component may.
class ListClearer final : public engine::Behaviour {
public:
    // Null until the test sets it, which OnEnable allows for.
    SAG* sag = nullptr;

protected:
    void OnEnable() override
    {
        if (sag) {
            sag->Behaviours.clear();
            sag->DataGroups.clear();
        }
    }
};

TEST_F(SagTest, ListsReplacedWhileASwitchRunsDoNotCutItShort)
{
    engine::GameObject* lamp = engine::GameObject::Create("Lamp");
    // Hidden before the component is added, so that OnEnable runs when the switch shows the lamp
    // and not during the setup.
    lamp->SetActive(false);
    lamp->AddComponent<ListClearer>()->sag = sag;
    AddJournals(1);
    sag->Behaviours.push_back(std::make_shared<GameObjectActiveBehaviour>(2, lamp));
    sag->Behaviours.push_back(std::make_shared<JournalBehaviour>(3, journal));
    sag->DataGroups = {Group("On", {std::make_shared<JournalData>(1, "a"), std::make_shared<GameObjectActiveBehaviourData>(2, true),
                                    std::make_shared<JournalData>(3, "c")})};

    // Behaviour 1 starts, behaviour 2 shows the lamp, and the lamp's component then empties both
    // lists. Behaviour 3 must still start with its record "c", so the switch has to keep the
    // behaviours and records alive itself instead of reading the group's lists as it goes.
    sag->Switch("On");
    EXPECT_TRUE(lamp->IsActiveSelf());
    EXPECT_THAT(Take(), ElementsAre("start 1:a", "start 3:c"));
    // Shows that the lists really were emptied during the switch; without this the test could pass
    // with no interference at all.
    EXPECT_THAT(sag->Behaviours, IsEmpty());
}

} // namespace
