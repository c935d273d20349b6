// Finding, adding and removing components: by type, base and interface, in parents and children.
#include "engine/behaviour.h"
#include "engine/game_object.h"
#include "engine/log.h"

#include "tests/engine/engine_test_support.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Builds small object trees and checks which components a lookup returns and in what order, with
// asserted pointers standing for identity. The types below give lookups something to match by
// exact class, base class and interface: two unrelated components share IMarker, and Counter
// serves where only identity matters. The first tests use a single object; the HierarchyLookup
// fixture adds a tree with an inactive middle, so lookups upwards and downwards can be compared
// with and without inactive objects. Removal and destruction have to show in lookups at once, with
// no engine step in between.
struct IMarker {
    virtual ~IMarker() = default;
};

class Base : public Behaviour {};
class Derived : public Base, public IMarker {};
class Other : public Component, public IMarker {};
class Counter : public Component {
public:
    int value = 0;
};

} // namespace

// Other is added before Derived, so a lookup by IMarker has to give Other first although both
// match. Base and Behaviour match only Derived, through its chain of base classes.
TEST(ComponentLookup, ByTypeBaseAndInterfaceInComponentOrder)
{
    GameObject* object = GameObject::Create("o");
    Other* other = object->AddComponent<Other>();
    Derived* derived = object->AddComponent<Derived>();

    EXPECT_EQ(object->GetComponent<Derived>(), derived);
    EXPECT_EQ(object->GetComponent<Base>(), derived);
    EXPECT_EQ(object->GetComponent<Behaviour>(), derived);
    // The cast gives the address of the IMarker part, which can differ from the address of the
    // component itself.
    EXPECT_EQ(object->GetComponent<IMarker>(), static_cast<IMarker*>(other));
    EXPECT_EQ(object->GetComponent<Transform>(), object->GetTransform());
    EXPECT_EQ(object->GetComponent<Counter>(), nullptr);

    const std::vector<IMarker*> markers = object->GetComponents<IMarker>();
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(markers[0], static_cast<IMarker*>(other));
    EXPECT_EQ(markers[1], static_cast<IMarker*>(derived));
    const std::vector<Component*> all = object->GetComponents<Component>();
    // The Transform comes with the object and takes index 0, so two added components make three
    // and index 3 is past the end, which gives null.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], object->GetTransform());
    EXPECT_EQ(object->GetComponentCount(), 3u);
    EXPECT_EQ(object->GetComponentAtIndex(2), derived);
    EXPECT_EQ(object->GetComponentAtIndex(3), nullptr);
}

TEST(ComponentLookup, GetOrAddAddsOnlyOnce)
{
    GameObject* object = GameObject::Create("o");
    Counter* first = object->GetOrAddComponent<Counter>();
    first->value = 4;
    Counter* second = object->GetOrAddComponent<Counter>();
    EXPECT_EQ(first, second);
    EXPECT_EQ(object->GetComponents<Counter>().size(), 1u);
    EXPECT_EQ(first->GetGameObject(), object);
    EXPECT_EQ(first->GetTransform(), object->GetTransform());
}

TEST(ComponentLookup, RemovedComponentIsGoneForLookupsAtOnce)
{
    GameObject* object = GameObject::Create("o");
    object->AddComponent<Counter>();
    Counter* second = object->AddComponent<Counter>();
    // Removes the first match only, so the second Counter becomes the one that lookups find. When
    // none is left the call returns false, and the remaining count of 1 is the Transform.
    EXPECT_TRUE(object->RemoveComponent<Counter>());
    EXPECT_EQ(object->GetComponent<Counter>(), second);
    EXPECT_EQ(object->GetComponents<Counter>().size(), 1u);
    EXPECT_TRUE(object->RemoveComponent<Counter>());
    EXPECT_FALSE(object->RemoveComponent<Counter>());
    EXPECT_EQ(object->GetComponentCount(), 1u);
}

TEST(ComponentLookup, TransformCannotBeDestroyedAlone)
{
    CorvaneTest::LogCapture log;
    GameObject* object = GameObject::Create("o");
    Object::Destroy(object->GetTransform());
    // The request is refused with one error and the Transform stays, since the object depends on
    // having one.
    EXPECT_FALSE(object->GetTransform()->IsDestroyed());
    EXPECT_EQ(log.Messages(LogType::Error).size(), 1u);
}

TEST(ComponentLookup, AddingToADestroyedObjectIsRefused)
{
    CorvaneTest::LogCapture log;
    GameObject* object = GameObject::Create("o");
    Object::Destroy(object);
    EXPECT_EQ(object->AddComponent<Counter>(), nullptr);
    // After Destroy even the Transform is no longer found, although the object itself can still be
    // called here.
    EXPECT_EQ(object->GetComponent<Transform>(), nullptr);
    EXPECT_EQ(log.Messages(LogType::Error).size(), 1u);
}

// root (active) -> middle (inactive) -> leaf (active self); root also has a second child `side`.
class HierarchyLookup : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = GameObject::Create("root");
        middle = GameObject::Create("middle", root->GetTransform());
        leaf = GameObject::Create("leaf", middle->GetTransform());
        side = GameObject::Create("side", root->GetTransform());
        atRoot = root->AddComponent<Counter>();
        atMiddle = middle->AddComponent<Counter>();
        atLeaf = leaf->AddComponent<Counter>();
        atSide = side->AddComponent<Counter>();
        // Done last, once the tree is complete. Leaf keeps its own active flag but is inactive in
        // the hierarchy because its parent is.
        middle->SetActive(false);
    }

    GameObject* root = nullptr;
    GameObject* middle = nullptr;
    GameObject* leaf = nullptr;
    GameObject* side = nullptr;
    Counter* atRoot = nullptr;
    Counter* atMiddle = nullptr;
    Counter* atLeaf = nullptr;
    Counter* atSide = nullptr;
};

TEST_F(HierarchyLookup, InParentAndInChildrenRespectIncludeInactive)
{
    struct Case {
        const char* name;
        std::function<std::vector<Counter*>()> found;
        std::vector<Counter*> expected;
    };
    // Downward results come depth first, so leaf stands before side; upward ones run from the
    // object itself to the root. With active objects only, a search from leaf skips leaf and
    // middle and reaches atRoot. Single lookups are wrapped in a vector to fit the table, so
    // {nullptr} means that nothing was found, while {} is an empty list.
    const std::vector<Case> cases = {
        {"children of root, active only", [&] { return root->GetComponentsInChildren<Counter>(); }, {atRoot, atSide}},
        {"children of root, all", [&] { return root->GetComponentsInChildren<Counter>(true); },
         {atRoot, atMiddle, atLeaf, atSide}},
        {"children of inactive middle", [&] { return middle->GetComponentsInChildren<Counter>(); }, {}},
        {"parents of leaf, active only", [&] { return leaf->GetComponentsInParent<Counter>(); }, {atRoot}},
        {"parents of leaf, all", [&] { return leaf->GetComponentsInParent<Counter>(true); },
         {atLeaf, atMiddle, atRoot}},
        {"first in parent of leaf", [&] { return std::vector<Counter*>{leaf->GetComponentInParent<Counter>()}; },
         {atRoot}},
        {"first in parent of leaf, all",
         [&] { return std::vector<Counter*>{leaf->GetComponentInParent<Counter>(true)}; }, {atLeaf}},
        {"first in children of middle", [&] { return std::vector<Counter*>{middle->GetComponentInChildren<Counter>()}; },
         {nullptr}},
        {"first in children of middle, all",
         [&] { return std::vector<Counter*>{middle->GetComponentInChildren<Counter>(true)}; }, {atMiddle}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.found(), c.expected) << c.name;
}

TEST_F(HierarchyLookup, ReactivatedSubtreeIsFoundAgain)
{
    // Activating middle alone brings leaf back as well, because leaf's own flag was never cleared.
    middle->SetActive(true);
    EXPECT_EQ(root->GetComponentsInChildren<Counter>().size(), 4u);
    EXPECT_EQ(leaf->GetComponentInParent<Counter>(), atLeaf);
}

TEST_F(HierarchyLookup, DestroyedChildLeavesLookupsAtOnce)
{
    Object::Destroy(side);
    // Four counters less the one on side leave three, and root keeps middle as its only child.
    EXPECT_EQ(root->GetComponentsInChildren<Counter>(true).size(), 3u);
    EXPECT_EQ(root->GetTransform()->GetChildCount(), 1u);
}

// A type known only at run time is looked up by a test of each component, along the same paths as the typed forms.
TEST_F(HierarchyLookup, RunTimeTypedLookupsFindWhatTheTypedFormsFind)
{
    // Returns a pointer that serves as the answer: non-null means the component matches.
    const GameObject::ComponentTest isCounter = [](const Component& c) { return dynamic_cast<const Counter*>(&c); };
    // Converts the untyped results so that they can be compared with the typed ones. A component
    // that is not a Counter would turn into null and make the comparison fail.
    const auto counters = [](const std::vector<Component*>& found) {
        std::vector<Counter*> typed;
        for (Component* c : found)
            typed.push_back(dynamic_cast<Counter*>(c));
        return typed;
    };
    for (const bool includeInactive : {false, true}) {
        SCOPED_TRACE(includeInactive ? "all" : "active only");
        EXPECT_EQ(counters(root->GetComponentsInChildren(isCounter, includeInactive)),
                  root->GetComponentsInChildren<Counter>(includeInactive));
        EXPECT_EQ(leaf->GetComponentInParent(isCounter, includeInactive), leaf->GetComponentInParent<Counter>(includeInactive));
        EXPECT_EQ(counters(leaf->GetComponentsInParent(isCounter, includeInactive)),
                  leaf->GetComponentsInParent<Counter>(includeInactive));
        // With active objects only, both forms have to give null here, since middle is inactive;
        // with all included, both give atMiddle.
        EXPECT_EQ(middle->GetComponentInChildren(isCounter, includeInactive),
                  middle->GetComponentInChildren<Counter>(includeInactive));
    }
    EXPECT_EQ(root->GetComponent(isCounter), atRoot);
    EXPECT_EQ(counters(root->GetComponents(isCounter)), root->GetComponents<Counter>());
    EXPECT_EQ(root->GetComponent([](const Component&) { return false; }), nullptr);
}
