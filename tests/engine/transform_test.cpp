// Transforms: world placement through parents, re-parenting, sibling order and lookups by name.
#include "engine/documents/instantiate.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/transform.h"

#include "tests/engine/engine_test_support.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include <functional>
#include <utility>
#include <vector>

using namespace engine;

namespace {

// Builds hierarchies of game objects and checks where their transforms end up, how siblings are
// ordered and which changes are refused. Near allows a difference of 1e-4 per component, because
// positions that pass through rotations and scales pick up rounding errors. ChildNames turns the
// order of the direct children into a list that can be compared in one line. Several tests apply
// one change after another to the same objects, so the order of their steps is part of what they
// expect.
bool Near(const Vector3& a, const Vector3& b) { return glm::all(glm::epsilonEqual(glm::vec3(a), glm::vec3(b), 1e-4f)); }

std::vector<std::string> ChildNames(const Transform& t)
{
    std::vector<std::string> names;
    for (std::size_t i = 0; i < t.GetChildCount(); ++i)
        names.push_back(t.GetChild(i)->GetName());
    return names;
}

} // namespace

TEST(Transform, WorldPlacementComposesParents)
{
    Transform* parent = GameObject::Create("parent")->GetTransform();
    parent->SetLocalPosition({10, 0, 0});
    parent->SetLocalRotation(Quaternion::Euler(0, 0, 90));
    parent->SetLocalScale({2, 2, 2});
    Transform* child = GameObject::Create("child", parent)->GetTransform();
    child->SetLocalPosition({1, 0, 0});

    // The child's (1, 0, 0) is scaled to (2, 0, 0), turned by 90 degrees to (0, 2, 0) and then
    // moved by the parent's 10 along x.
    EXPECT_TRUE(Near(child->GetPosition(), {10, 2, 0}));
    EXPECT_TRUE(Near(child->GetLossyScale(), {2, 2, 2}));
    // A direction is turned but neither scaled nor moved, so its length stays 1 although the
    // parent's scale is 2.
    EXPECT_TRUE(Near(child->TransformDirection({1, 0, 0}), {0, 1, 0}));
    EXPECT_TRUE(Near(child->InverseTransformPoint(child->GetPosition()), {0, 0, 0}));

    child->SetPosition({10, 0, 0});
    EXPECT_TRUE(Near(child->GetLocalPosition(), {0, 0, 0}));
    child->SetRotation(Quaternion::Identity());
    // To have no rotation in the world, the child must undo the parent's 90 degrees. That is -90
    // locally, reported as 270.
    EXPECT_TRUE(Near(child->GetLocalEulerAngles(), {0, 0, 270}));
}

TEST(Transform, SetParentKeepsWorldOrLocalPlacement)
{
    struct Case {
        bool worldPositionStays;
        Vector3 localPosition;
        Vector3 position;
    };
    // Keeping the world position turns x 5 into (5 - 10) / 2 = -2.5 under the parent. Keeping the
    // local one leaves 5, which ends up at 10 + 5 * 2 = 20 in the world.
    const std::vector<Case> cases = {{true, {-2.5f, 0, 0}, {5, 0, 0}}, {false, {5, 0, 0}, {20, 0, 0}}};
    for (const Case& c : cases) {
        Transform* parent = GameObject::Create("parent")->GetTransform();
        parent->SetLocalPosition({10, 0, 0});
        parent->SetLocalScale({2, 2, 2});
        Transform* moved = GameObject::Create("moved")->GetTransform();
        moved->SetLocalPosition({5, 0, 0});
        moved->SetLocalScale({4, 4, 4});

        moved->SetParent(parent, c.worldPositionStays);

        EXPECT_EQ(moved->GetParent(), parent);
        EXPECT_TRUE(Near(moved->GetLocalPosition(), c.localPosition)) << c.worldPositionStays;
        EXPECT_TRUE(Near(moved->GetPosition(), c.position)) << c.worldPositionStays;
        // Keeping the world placement covers the scale too, so it stays 4; otherwise the parent's
        // 2 multiplies it to 8.
        EXPECT_TRUE(Near(moved->GetLossyScale(), c.worldPositionStays ? Vector3(4, 4, 4) : Vector3(8, 8, 8)));
    }
}

TEST(Transform, CyclesAndDestroyedParentsAreRefused)
{
    CorvaneTest::LogCapture log;
    Transform* root = GameObject::Create("root")->GetTransform();
    Transform* child = GameObject::Create("child", root)->GetTransform();
    Transform* dead = GameObject::Create("dead")->GetTransform();
    // No frame runs between this call and the SetParent below, so the refusal has to follow from
    // the destroy request itself, not from a later cleanup.
    Object::Destroy(dead->GetGameObject());

    // The three calls would put root under its own child, root under itself and child under a
    // destroyed object. Each logs one error and leaves the parent as it was.
    root->SetParent(child);
    root->SetParent(root);
    child->SetParent(dead);

    EXPECT_EQ(root->GetParent(), nullptr);
    EXPECT_EQ(child->GetParent(), root);
    EXPECT_EQ(log.Messages(LogType::Error).size(), 3u);
    EXPECT_TRUE(child->IsChildOf(root));
    EXPECT_FALSE(root->IsChildOf(child));
}

TEST(Transform, SiblingOrderAndFind)
{
    Transform* root = GameObject::Create("root")->GetTransform();
    Transform* a = GameObject::Create("a", root)->GetTransform();
    Transform* b = GameObject::Create("b", root)->GetTransform();
    Transform* c = GameObject::Create("c", root)->GetTransform();
    // A grandchild of root, so it is missing from the name lists and is found only through the
    // path "b/deep".
    GameObject::Create("deep", b);
    EXPECT_EQ(ChildNames(*root), (std::vector<std::string>{"a", "b", "c"}));

    c->SetAsFirstSibling();
    EXPECT_EQ(ChildNames(*root), (std::vector<std::string>{"c", "a", "b"}));
    a->SetAsLastSibling();
    EXPECT_EQ(ChildNames(*root), (std::vector<std::string>{"c", "b", "a"}));
    // An index past the end is brought back to the last place, which is 2 among three children.
    b->SetSiblingIndex(99);
    EXPECT_EQ(ChildNames(*root), (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_EQ(b->GetSiblingIndex(), 2u);

    EXPECT_EQ(root->Find("b"), b);
    EXPECT_EQ(root->Find("b/deep")->GetName(), "deep");
    EXPECT_EQ(root->Find("b/missing"), nullptr);
    EXPECT_EQ(root->Find("deep"), nullptr) << "only direct children without a path";
    EXPECT_EQ(root->Find(""), nullptr);
    EXPECT_EQ(root->Find("b/deep")->GetRoot(), root);

    CorvaneTest::LogCapture log;
    // Valid indexes are 0 to 2, so 3 gives null and one logged error.
    EXPECT_EQ(root->GetChild(3), nullptr);
    EXPECT_EQ(log.Messages(LogType::Error).size(), 1u);
}

TEST(Transform, RootOrderInTheScene)
{
    GameObject* first = GameObject::Create("first");
    GameObject* second = GameObject::Create("second");
    // Objects without a parent are ordered among the roots of their scene. The exact indexes 0 and
    // 1 below need a scene that had no other roots when the test began.
    second->GetTransform()->SetAsFirstSibling();
    EXPECT_EQ(second->GetTransform()->GetSiblingIndex(), 0u);
    EXPECT_EQ(first->GetTransform()->GetSiblingIndex(), 1u);
}

TEST(Transform, WorldPlacementFollowsEveryChangeAboveIt)
{
    Transform* root = GameObject::Create("root")->GetTransform();
    Transform* middle = GameObject::Create("middle", root)->GetTransform();
    Transform* leaf = GameObject::Create("leaf", middle)->GetTransform();
    Transform* other = GameObject::Create("other")->GetTransform();
    middle->SetLocalPosition({1, 0, 0});
    leaf->SetLocalPosition({1, 0, 0});
    other->SetLocalPosition({0, 10, 0});
    // Reading the position before the first change means that a world placement remembered from
    // here would be caught as stale in the steps below.
    ASSERT_TRUE(Near(leaf->GetPosition(), {2, 0, 0}));

    // Each step changes one thing on top of the earlier ones and gives the leaf's new world
    // position. Counted from 0, step 1 turns the leaf's offset to (0, 1, 0), so it lands at 5 + 1
    // = 6 and 1. Step 2 doubles what hangs below root: 5 + 2 * 1 = 7 and 2 * 1 = 2. Step 3 moves
    // middle under other with its local values unchanged, giving (1, 11, 0). Step 5 detaches it
    // without moving the leaf.
    const std::vector<std::pair<std::function<void()>, Vector3>> steps = {
        {[&] { root->SetLocalPosition({5, 0, 0}); }, {7, 0, 0}},
        {[&] { middle->SetLocalRotation(Quaternion::Euler(0, 0, 90)); }, {6, 1, 0}},
        {[&] { root->SetLocalScale({2, 2, 2}); }, {7, 2, 0}},
        {[&] { middle->SetParent(other, false); }, {1, 11, 0}},
        {[&] { other->SetPosition({0, 0, 0}); }, {1, 1, 0}},
        {[&] { middle->SetParent(nullptr, true); }, {1, 1, 0}},
        {[&] { middle->SetLocalEulerAngles({0, 0, 0}); }, {2, 0, 0}},
        {[&] { leaf->SetPosition({0, 3, 0}); }, {0, 3, 0}},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        steps[i].first();
        EXPECT_TRUE(Near(leaf->GetPosition(), steps[i].second)) << "step " << i;
        EXPECT_TRUE(Near(leaf->GetLocalToWorldMatrix().MultiplyPoint3x4({0, 0, 0}), steps[i].second)) << "step " << i;
    }
    // Root's scale of 2 stopped applying when middle moved under other, so nothing of it may
    // remain.
    EXPECT_TRUE(Near(leaf->GetLossyScale(), {1, 1, 1}));
}

TEST(Transform, AHierarchyTensOfThousandsDeepIsPlacedWalkedClonedAndDestroyedWithoutRecursion)
{
    // Deep enough that one function call per level could exhaust a thread's stack, so each
    // operation below has to work with loops.
    constexpr int DEPTH = 50000;
    enginetest::Journal journal;
    GameObject* root = GameObject::Create("root");
    GameObject* leaf = root;
    for (int i = 1; i < DEPTH; ++i) {
        GameObject* next = GameObject::Create("level");
        next->GetTransform()->SetLocalPosition({1, 0, 0});
        // False keeps the local offset of 1, so the offsets add up along the chain; true would
        // keep each object at world x 1.
        next->GetTransform()->SetParent(leaf->GetTransform(), false);
        leaf = next;
    }
    // Only the deepest object records events, so its entries show that a change made at the root
    // got all the way down.
    leaf->AddComponent<enginetest::Recorder>(journal, "leaf");

    // The 49999 levels below the root add 1 each. A float holds whole numbers of this size
    // exactly, so no tolerance is needed.
    EXPECT_EQ(leaf->GetTransform()->GetPosition(), Vector3(DEPTH - 1, 0, 0));
    root->GetTransform()->SetLocalPosition({0, 2, 0});
    EXPECT_EQ(leaf->GetTransform()->GetPosition(), Vector3(DEPTH - 1, 2, 0));
    EXPECT_EQ(leaf->GetTransform()->GetLossyScale(), Vector3::One());
    EXPECT_EQ(leaf->GetTransform()->GetRoot(), root->GetTransform());

    EXPECT_EQ(root->GetComponentInChildren<enginetest::Recorder>(), leaf->GetComponent<enginetest::Recorder>());
    EXPECT_EQ(root->GetComponentsInChildren<Transform>().size(), static_cast<std::size_t>(DEPTH));
    root->SetActive(false);
    EXPECT_FALSE(leaf->IsActiveInHierarchy());
    root->SetActive(true);
    // Awake appears once, while each later switch of the root adds only a disable or an enable.
    EXPECT_EQ(journal, (enginetest::Journal{"leaf.Awake", "leaf.OnEnable", "leaf.OnDisable", "leaf.OnEnable"}));

    CorvaneTest::LogCapture log; // the recorder is not a registered type, so the clone has none
    Ref<GameObject> clone(Instantiate(*root, nullptr, false));
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->GetComponentsInChildren<Transform>().size(), static_cast<std::size_t>(DEPTH));

    Ref<GameObject> leafRef(leaf);
    Object::Destroy(root);
    Object::DestroyImmediate(clone.Get());
    // Both references must read null before the next frame, although one hierarchy went by Destroy
    // and the other by DestroyImmediate.
    EXPECT_FALSE(leafRef);
    EXPECT_FALSE(clone);
    Engine::Step(0.1f);
    EXPECT_EQ(journal.back(), "leaf.OnDestroy");
}
