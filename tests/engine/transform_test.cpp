// Transforms: world placement through parents, re-parenting, sibling order and lookups by name.
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/transform.h"

#include "tests/engine/engine_test_support.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

using namespace engine;

namespace {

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

    EXPECT_TRUE(Near(child->GetPosition(), {10, 2, 0}));
    EXPECT_TRUE(Near(child->GetLossyScale(), {2, 2, 2}));
    EXPECT_TRUE(Near(child->TransformDirection({1, 0, 0}), {0, 1, 0}));
    EXPECT_TRUE(Near(child->InverseTransformPoint(child->GetPosition()), {0, 0, 0}));

    child->SetPosition({10, 0, 0});
    EXPECT_TRUE(Near(child->GetLocalPosition(), {0, 0, 0}));
    child->SetRotation(Quaternion::Identity());
    EXPECT_TRUE(Near(child->GetLocalEulerAngles(), {0, 0, 270}));
}

TEST(Transform, SetParentKeepsWorldOrLocalPlacement)
{
    struct Case {
        bool worldPositionStays;
        Vector3 localPosition;
        Vector3 position;
    };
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
        EXPECT_TRUE(Near(moved->GetLossyScale(), c.worldPositionStays ? Vector3(4, 4, 4) : Vector3(8, 8, 8)));
    }
}

TEST(Transform, CyclesAndDestroyedParentsAreRefused)
{
    CorvaneTest::LogCapture log;
    Transform* root = GameObject::Create("root")->GetTransform();
    Transform* child = GameObject::Create("child", root)->GetTransform();
    Transform* dead = GameObject::Create("dead")->GetTransform();
    Object::Destroy(dead->GetGameObject());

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
    GameObject::Create("deep", b);
    EXPECT_EQ(ChildNames(*root), (std::vector<std::string>{"a", "b", "c"}));

    c->SetAsFirstSibling();
    EXPECT_EQ(ChildNames(*root), (std::vector<std::string>{"c", "a", "b"}));
    a->SetAsLastSibling();
    EXPECT_EQ(ChildNames(*root), (std::vector<std::string>{"c", "b", "a"}));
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
    EXPECT_EQ(root->GetChild(3), nullptr);
    EXPECT_EQ(log.Messages(LogType::Error).size(), 1u);
}

TEST(Transform, RootOrderInTheScene)
{
    GameObject* first = GameObject::Create("first");
    GameObject* second = GameObject::Create("second");
    second->GetTransform()->SetAsFirstSibling();
    EXPECT_EQ(second->GetTransform()->GetSiblingIndex(), 0u);
    EXPECT_EQ(first->GetTransform()->GetSiblingIndex(), 1u);
}
