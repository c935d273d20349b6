// The behaviour callbacks: their order over a life, and the active-in-hierarchy rules behind them.
#include "engine/behaviour.h"
#include "engine/engine.h"
#include "engine/game_object.h"

#include "tests/engine/engine_test_support.h"

#include <gtest/gtest.h>

#include <vector>

using namespace engine;
using enginetest::Filter;
using enginetest::Journal;
using enginetest::Recorder;

// Checks which callbacks a behaviour receives, and in what order, as objects are created,
// switched, moved and destroyed. Recorder components append "name.Callback" entries to a shared
// journal, which the tests compare with an exact list or filter by callback. Some callbacks come
// inside the call that causes them, while Start, Update and LateUpdate come from stepping the
// engine, so the place of each step decides what the journal holds. Hooks on the recorder let a
// test change the hierarchy from within a callback.
TEST(Lifecycle, CallbackOrderOverAWholeLife)
{
    Journal journal;
    GameObject* object = GameObject::Create("o");
    object->AddComponent<Recorder>(journal, "r");
    EXPECT_EQ(journal, (Journal{"r.Awake", "r.OnEnable"}));

    Engine::Step(0.1f);
    Engine::Step(0.1f);
    object->SetActive(false);
    object->SetActive(true);
    Engine::Step(0.1f);
    Object::Destroy(object);
    Engine::Step(0.1f);

    EXPECT_EQ(journal, (Journal{"r.Awake", "r.OnEnable", "r.Start", "r.Update", "r.LateUpdate", "r.Update",
                                "r.LateUpdate", "r.OnDisable", "r.OnEnable", "r.Update", "r.LateUpdate",
                                "r.OnDisable", "r.OnDestroy"}));
}

TEST(Lifecycle, DisabledBehaviourWakesButStartsOnlyWhenEnabled)
{
    Journal journal;
    GameObject* object = GameObject::Create("o");
    object->SetActive(false);
    Recorder* recorder = object->AddComponent<Recorder>(journal, "r");
    // Two conditions are kept apart here: an active object is what Awake waits for, while OnEnable
    // and Start also need the behaviour to be enabled.
    recorder->SetEnabled(false);
    EXPECT_TRUE(journal.empty()) << "nothing wakes on an inactive object";

    object->SetActive(true);
    EXPECT_EQ(journal, (Journal{"r.Awake"}));
    Engine::Step(0.1f);
    // A whole frame passes and the journal stays the same: a disabled behaviour gets neither Start
    // nor Update.
    EXPECT_EQ(journal, (Journal{"r.Awake"}));

    recorder->SetEnabled(true);
    Engine::Step(0.1f);
    EXPECT_EQ(journal, (Journal{"r.Awake", "r.OnEnable", "r.Start", "r.Update", "r.LateUpdate"}));
}

TEST(Lifecycle, EnabledThenDisabledBeforeTheFrameDoesNotStart)
{
    Journal journal;
    GameObject* object = GameObject::Create("o");
    Recorder* recorder = object->AddComponent<Recorder>(journal, "r");
    // Disabled before any frame has run, so the behaviour is awake and was enabled once, but has
    // not started.
    recorder->SetEnabled(false);
    Engine::Step(0.1f);
    recorder->SetEnabled(true);
    recorder->SetEnabled(false);
    recorder->SetEnabled(true);
    Engine::Step(0.1f);
    Engine::Step(0.1f);
    // Switching on, off and on again before the frame must not queue a second Start. The first of
    // the three frames passed while it was disabled, which leaves two updates.
    EXPECT_EQ(Filter(journal, "r.Start").size(), 1u);
    EXPECT_EQ(Filter(journal, "r.Update").size(), 2u);
}

TEST(Lifecycle, ActiveInHierarchyFollowsEveryAncestor)
{
    struct Case {
        bool rootActive;
        bool middleActive;
        bool leafActive;
        bool leafInHierarchy;
    };
    // The last flag is the logical "and" of the other three: one inactive object anywhere on the
    // way up is enough to make the leaf inactive in the hierarchy.
    const std::vector<Case> cases = {
        {true, true, true, true},   {false, true, true, false}, {true, false, true, false},
        {true, true, false, false}, {false, false, true, false},
    };
    for (const Case& c : cases) {
        GameObject* root = GameObject::Create("root");
        GameObject* middle = GameObject::Create("middle", root->GetTransform());
        GameObject* leaf = GameObject::Create("leaf", middle->GetTransform());
        // The flags are set from the leaf upwards, so the leaf's state has to follow changes made
        // later to its ancestors.
        leaf->SetActive(c.leafActive);
        middle->SetActive(c.middleActive);
        root->SetActive(c.rootActive);
        EXPECT_EQ(leaf->IsActiveInHierarchy(), c.leafInHierarchy)
            << c.rootActive << c.middleActive << c.leafActive;
        // The object's own flag keeps the value it was given, whatever its ancestors do.
        EXPECT_EQ(leaf->IsActiveSelf(), c.leafActive);
        Object::DestroyImmediate(root);
    }
}

TEST(Lifecycle, ActivatingAParentWakesTheSubtreeParentFirst)
{
    Journal journal;
    GameObject* root = GameObject::Create("root");
    root->SetActive(false);
    GameObject* child = GameObject::Create("child", root->GetTransform());
    GameObject* hidden = GameObject::Create("hidden", root->GetTransform());
    hidden->SetActive(false);
    // The root gets its recorder last and still has to wake first, which shows that the order
    // follows the hierarchy and not the order of adding.
    child->AddComponent<Recorder>(journal, "child");
    hidden->AddComponent<Recorder>(journal, "hidden");
    root->AddComponent<Recorder>(journal, "root");
    EXPECT_TRUE(journal.empty());

    root->SetActive(true);
    // The hidden child is missing because its own flag is still off; activating the root does not
    // change it.
    EXPECT_EQ(journal, (Journal{"root.Awake", "root.OnEnable", "child.Awake", "child.OnEnable"}));

    journal.clear();
    root->SetActive(false);
    // Deactivation also goes from the parent down, not in the reverse order of waking.
    EXPECT_EQ(journal, (Journal{"root.OnDisable", "child.OnDisable"}));
}

TEST(Lifecycle, StartRunsOnceBeforeTheFirstUpdateEvenAcrossDeactivation)
{
    Journal journal;
    GameObject* object = GameObject::Create("o");
    object->AddComponent<Recorder>(journal, "r");
    // Deactivated before its first frame, so Start is still owed when the next step passes without
    // it.
    object->SetActive(false);
    Engine::Step(0.1f);
    object->SetActive(true);
    Engine::Step(0.1f);
    object->SetActive(false);
    object->SetActive(true);
    Engine::Step(0.1f);
    EXPECT_EQ(Filter(journal, "r.Start").size(), 1u);
    EXPECT_EQ(Filter(journal, "r.Awake").size(), 1u);
    const Journal updates = Filter(journal, "r.Update");
    // Three steps, the first of them while inactive, give two updates.
    EXPECT_EQ(updates.size(), 2u);
    const auto start = std::find(journal.begin(), journal.end(), "r.Start");
    const auto firstUpdate = std::find(journal.begin(), journal.end(), "r.Update");
    // If Start were missing, its iterator would be the end of the journal and this comparison
    // would fail as well.
    EXPECT_LT(start, firstUpdate);
}

TEST(Lifecycle, OnDestroyOnlyForBehavioursThatWoke)
{
    Journal journal;
    GameObject* object = GameObject::Create("o");
    object->SetActive(false);
    object->AddComponent<Recorder>(journal, "r");
    // The object was never active, so its behaviour never woke, and a behaviour without Awake gets
    // no OnDestroy either.
    Object::DestroyImmediate(object);
    EXPECT_TRUE(journal.empty());
}

TEST(Lifecycle, ReorderingFromATeardownCallbackTearsEveryChildDownOnce)
{
    struct Case {
        const char* name;
        void (*destroy)(Object*);
    };
    // Both ways of destroying run through the same body and must give the same journal.
    const std::vector<Case> cases = {{"deferred", &Object::Destroy}, {"immediate", &Object::DestroyImmediate}};
    for (const Case& c : cases) {
        Journal journal;
        GameObject* parent = GameObject::Create("parent");
        GameObject* first = GameObject::Create("first", parent->GetTransform());
        // The second child gets its recorder before the first, so the waking order is the reverse
        // of the sibling order that teardown follows.
        GameObject::Create("second", parent->GetTransform())->AddComponent<Recorder>(journal, "second");
        // The first child moves itself to the end while its parent is being torn down. A walk by
        // index over [first, second] would then find [second, first], meet the first child again
        // at index 1 and miss the second.
        first->AddComponent<Recorder>(journal, "first")->onDestroy = [](Recorder& self) {
            self.GetTransform()->SetAsLastSibling();
        };
        c.destroy(parent);
        // Gives the deferred destruction a frame to finish in; after the immediate one it must add
        // nothing.
        Engine::Step(0.1f);
        EXPECT_EQ(journal, (Journal{"second.Awake", "second.OnEnable", "first.Awake", "first.OnEnable",
                                    "first.OnDisable", "first.OnDestroy", "second.OnDisable", "second.OnDestroy"}))
            << c.name;
    }
}

TEST(Lifecycle, ChildrenChangedReachesTheParentsEnabledBehaviours)
{
    Journal journal;
    GameObject* parent = GameObject::Create("parent");
    GameObject* other = GameObject::Create("other");
    parent->AddComponent<Recorder>(journal, "parent");
    other->AddComponent<Recorder>(journal, "other");
    // Drops the entries from waking, so that the list below holds child changes alone.
    journal.clear();

    GameObject* child = GameObject::Create("child", parent->GetTransform());
    GameObject* second = GameObject::Create("second", parent->GetTransform());
    second->GetTransform()->SetAsFirstSibling();
    child->GetTransform()->SetParent(other->GetTransform());
    Object::Destroy(second);

    // In order: two children created, one reordered, then the move, which tells the old parent
    // before the new one, and last the destruction, which reaches the parent without a step of the
    // engine.
    EXPECT_EQ(journal, (Journal{"parent.OnTransformChildrenChanged", "parent.OnTransformChildrenChanged",
                                "parent.OnTransformChildrenChanged", "parent.OnTransformChildrenChanged",
                                "other.OnTransformChildrenChanged", "parent.OnTransformChildrenChanged"}));
}

TEST(Lifecycle, ParentChangedReachesTheMovedObjectAndItsLiveDescendantsAfterTheParents)
{
    Journal journal;
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    GameObject* moved = GameObject::Create("moved", a->GetTransform());
    GameObject* below = GameObject::Create("below", moved->GetTransform());
    GameObject* asleep = GameObject::Create("asleep", moved->GetTransform());
    // Inactive objects are left out of the notice, so this one must not appear below although its
    // parent moves.
    asleep->SetActive(false);
    for (GameObject* object : {a, b, moved, below, asleep})
        object->AddComponent<Recorder>(journal, object->GetName());
    journal.clear();

    moved->GetTransform()->SetParent(b->GetTransform());
    moved->GetTransform()->SetParent(nullptr);
    // The first move tells the old parent, the new parent, the moved object and then its child.
    // The second goes to the top level, where there is no new parent to tell, so it adds three
    // entries instead of four.
    EXPECT_EQ(journal, (Journal{"a.OnTransformChildrenChanged", "b.OnTransformChildrenChanged",
                                "moved.OnTransformParentChanged", "below.OnTransformParentChanged",
                                "b.OnTransformChildrenChanged", "moved.OnTransformParentChanged",
                                "below.OnTransformParentChanged"}));
    journal.clear();
    moved->GetTransform()->SetParent(nullptr); // no change: nothing
    GameObject::Create("fresh", moved->GetTransform())->AddComponent<Recorder>(journal, "fresh");
    EXPECT_TRUE(Filter(journal, "fresh.OnTransformParentChanged").empty()); // made there, not moved
}

TEST(Lifecycle, ChangesMadeInsideCallbacksSettle)
{
    Journal journal;
    GameObject* object = GameObject::Create("o");
    // The object must be inactive while the hook is set: on an active one the behaviour would wake
    // inside AddComponent, before the hook is in place.
    object->SetActive(false);
    Recorder* recorder = object->AddComponent<Recorder>(journal, "r");
    // Disabling itself while waking: OnEnable must not follow.
    recorder->onAwake = [](Recorder& self) { self.SetEnabled(false); };
    object->SetActive(true);
    EXPECT_EQ(journal, (Journal{"r.Awake"}));
    EXPECT_FALSE(recorder->IsActiveAndEnabled());

    // Deactivating the object from OnEnable: OnDisable follows at once.
    recorder->onEnable = [](Recorder& self) { self.GetGameObject()->SetActive(false); };
    recorder->SetEnabled(true);
    // The second Awake hook call does not happen, since waking comes once; OnEnable and OnDisable
    // both arrive within the SetEnabled call, with no step in between.
    EXPECT_EQ(journal, (Journal{"r.Awake", "r.OnEnable", "r.OnDisable"}));
}

TEST(Lifecycle, DestroyingItselfWhileWakingIsSafe)
{
    Journal journal;
    GameObject* object = GameObject::Create("o");
    object->SetActive(false);
    Recorder* recorder = object->AddComponent<Recorder>(journal, "r");
    // The hook destroys the component alone, not the object that carries it.
    recorder->onAwake = [](Recorder& self) { Object::DestroyImmediate(&self); };
    Ref<GameObject> alive(object);
    object->SetActive(true);
    // Awake had begun, so OnDestroy follows, but the behaviour was never enabled and gets neither
    // OnEnable nor OnDisable.
    EXPECT_EQ(journal, (Journal{"r.Awake", "r.OnDestroy"}));
    // Stops the test if the object went with its component, since the next line reads through the
    // plain pointer.
    ASSERT_TRUE(alive);
    EXPECT_EQ(object->GetComponent<Recorder>(), nullptr);
}
