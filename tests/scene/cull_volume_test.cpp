// The cull volume: a box of fixed size that follows a transform (or stays at its offset) and shows node boxes it
// touches, faces, edges and corners included.
#include "tests/support/log_capture.h"

#include "scene/cull_method_fixed_bound.h"

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/render/gizmos.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Corvane::SceneManagement::Culling::CullMethod_FixedBound;
using engine::Bounds;
using engine::GameObject;
using engine::Vector3;
using CorvaneTest::FRAME;

// A volume of size (4, 2, 4) at offset (1, 0, 0), woken.
CullMethod_FixedBound* MakeVolume(GameObject* owner)
{
    owner->SetActive(false);
    auto* volume = owner->AddComponent<CullMethod_FixedBound>();
    volume->SetCullSize(Vector3(4, 2, 4));
    volume->SetOffset(Vector3(1, 0, 0));
    owner->SetActive(true);
    return volume;
}

TEST(CullVolumeTest, TheBoxFollowsItsTransformOrStaysAtItsOffset)
{
    GameObject* owner = GameObject::Create("Volume");
    owner->GetTransform()->SetPosition(Vector3(100, 0, 0));
    CullMethod_FixedBound* volume = MakeVolume(owner);
    // At wake, and without a transform: at the offset in world space, not at the component's own position.
    EXPECT_EQ(volume->BoundsCenter(), Vector3(1, 0, 0));
    EXPECT_EQ(volume->CullBounds().extents, Vector3(2, 1, 2));
    engine::Engine::Step(FRAME);
    EXPECT_EQ(volume->BoundsCenter(), Vector3(1, 0, 0));

    GameObject* player = GameObject::Create("Player");
    player->GetTransform()->SetPosition(Vector3(10, 2, -3));
    volume->SetAttachTransform(player->GetTransform());
    EXPECT_EQ(volume->BoundsCenter(), Vector3(1, 0, 0)); // from the next update on
    engine::Engine::Step(FRAME);
    EXPECT_EQ(volume->BoundsCenter(), Vector3(11, 2, -3));
    player->GetTransform()->SetPosition(Vector3(0, 0, 5));
    engine::Engine::Step(FRAME);
    EXPECT_EQ(volume->BoundsCenter(), Vector3(1, 0, 5));

    engine::Object::Destroy(player);
    engine::Engine::Step(FRAME);
    engine::Engine::Step(FRAME);
    EXPECT_EQ(volume->BoundsCenter(), Vector3(1, 0, 0));
}

TEST(CullVolumeTest, NodeBoxesThatTouchTheVolumeAreShown)
{
    CullMethod_FixedBound* volume = MakeVolume(GameObject::Create("Volume"));
    // The cull box spans x -1..3, y -1..1, z -2..2.
    struct Case {
        const char* name;
        Bounds box;
        bool shown;
    };
    const std::vector<Case> cases = {
        {"inside", Bounds(Vector3(1, 0, 0), Vector3(1, 1, 1)), true},
        {"around it", Bounds(Vector3(0, 0, 0), Vector3(100, 100, 100)), true},
        {"sharing a face", Bounds(Vector3(4, 0, 0), Vector3(2, 1, 1)), true},
        {"sharing an edge", Bounds(Vector3(4, 2, 0), Vector3(2, 2, 1)), true},
        {"sharing a corner", Bounds(Vector3(4, 2, 3), Vector3(2, 2, 2)), true},
        {"a hair beyond the face", Bounds(Vector3(4.001f, 0, 0), Vector3(2, 1, 1)), false},
        {"above", Bounds(Vector3(1, 5, 0), Vector3(1, 1, 1)), false},
        {"a point inside", Bounds(Vector3(0, 0, 0), Vector3(0, 0, 0)), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(volume->Cull(c.box), c.shown) << c.name;

    // A volume of size zero is a point that still touches every box containing it.
    volume->SetCullSize(Vector3::Zero());
    engine::Engine::Step(FRAME);
    EXPECT_TRUE(volume->Cull(Bounds(Vector3(1, 0, 0), Vector3(2, 2, 2))));
    EXPECT_TRUE(volume->Cull(Bounds(Vector3(2, 0, 0), Vector3(2, 2, 2)))); // its face holds the point
    EXPECT_FALSE(volume->Cull(Bounds(Vector3(5, 0, 0), Vector3(2, 2, 2))));
}

TEST(CullVolumeTest, TheEditorBoxIsDrawnAtTheOwnPositionWithoutATransform)
{
    GameObject* owner = GameObject::Create("Volume");
    owner->GetTransform()->SetPosition(Vector3(100, 0, 0));
    CullMethod_FixedBound* volume = MakeVolume(owner);
    engine::Gizmos::Clear();
    volume->OnDrawGizmosSelected();
    GameObject* player = GameObject::Create("Player");
    player->GetTransform()->SetPosition(Vector3(0, 3, 0));
    volume->SetAttachTransform(player->GetTransform());
    volume->OnDrawGizmosSelected();
    ASSERT_EQ(engine::Gizmos::Drawn().size(), 2u);
    EXPECT_EQ(engine::Gizmos::Drawn()[0].center, Vector3(101, 0, 0));
    EXPECT_EQ(engine::Gizmos::Drawn()[0].size, Vector3(4, 2, 4));
    EXPECT_EQ(engine::Gizmos::Drawn()[1].center, Vector3(1, 3, 0));
}

} // namespace
