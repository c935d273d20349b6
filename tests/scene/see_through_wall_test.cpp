// The see-through wall: batched geometry that a swept capsule hits is drawn see-through instead of by its batch,
// handed over across three frames, and handed back once the capsule no longer hits it.
#include "tests/scene/scene_test_support.h"

#include "scene/batch_mesh_material_map.h"
#include "scene/cull_method_fixed_bound.h"
#include "scene/scene_arrangement.h"
#include "scene/scene_wall_block_modifier.h"
#include "scene/tree_spatials.h"

#include "engine/engine.h"
#include "engine/physics/collider.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Corvane::SceneManagement::SceneArrangement;
using Corvane::SceneManagement::Culling::CullMethod_FixedBound;
using Corvane::SceneManagement::Jobs::BatchMeshMaterialMap;
using Corvane::SceneManagement::Modifier::SceneWallBlockModifier;
using Corvane::SceneManagement::SpatialStructure::BSP::BSPTreeSpatial;
using engine::DrawKind;
using engine::Vector3;

constexpr int WALL_LAYER = 8;

class SeeThroughWallTest : public CorvaneTest::StaticSceneTest {
protected:
    SeeThroughWallTest()
    {
        MakeMainCamera();
        mesh = MakeMesh();
        material = MakeMaterial();
    }

    // A unit wall at x with a collider on the wall layer (or only a collider, or only a renderer).
    engine::MeshRenderer* Wall(float x, engine::GameObject* parent = nullptr, bool collider = true)
    {
        engine::MeshRenderer* renderer = AddRenderer(Vector3(x, 0, 0), mesh, {material}, Vector3::One(), parent);
        renderer->GetGameObject()->SetLayer(WALL_LAYER);
        if (collider)
            renderer->GetGameObject()->AddComponent<engine::BoxCollider>();
        return renderer;
    }

    // The structure over everything built so far, a volume around it all, the arrangement and the modifier.
    void Arrange(const Vector3& volumeSize = Vector3(1000, 100, 1000))
    {
        spatial = root->AddComponent<BSPTreeSpatial>();
        engine::GameObject* volumeObject = engine::GameObject::Create("Volume");
        volumeObject->SetActive(false);
        volume = volumeObject->AddComponent<CullMethod_FixedBound>();
        volume->SetCullSize(volumeSize);
        volumeObject->SetActive(true);
        arrangement = engine::GameObject::Create("Arrangement")->AddComponent<SceneArrangement>();
        arrangement->SetSpatial(spatial);
        arrangement->SetCullMethod(volume);
        modifier = std::make_shared<SceneWallBlockModifier>();
        modifier->SetDirection(Vector3(0, 0, 1));
        modifier->SetMaxDistance(10);
        modifier->SetLayerMask(1 << WALL_LAYER);
        arrangement->AddModifier(modifier);
    }

    // The capsule, a point swept 10 along +z from 5 in front of the walls at (x, z).
    void Aim(float x, float z = 0) const
    {
        modifier->SetPoint1(Vector3(x, 0, z - 5));
        modifier->SetPoint2(Vector3(x, 0, z - 5));
    }

    static void Step() { engine::Engine::Step(CorvaneTest::FRAME); }

    // The last frame's draws of the instance at x: in a batch, see-through, or opaque on its own.
    struct Seen {
        int batched = 0;
        int seeThrough = 0;
        int opaque = 0;
    };
    static Seen At(float x)
    {
        Seen seen;
        const engine::FrameRecord& record = engine::DrawRecorder::Last();
        for (const engine::DrawCall& draw : record.draws) {
            for (const engine::Matrix4x4& world : record.Matrices(draw)) {
                if (world.MultiplyPoint3x4(Vector3()) != Vector3(x, 0, 0))
                    continue;
                if (draw.kind == DrawKind::Instanced)
                    ++seen.batched;
                else if (draw.material->renderQueue == 3000)
                    ++seen.seeThrough;
                else
                    ++seen.opaque;
            }
        }
        return seen;
    }

    static std::size_t SeeThroughDraws()
    {
        const auto& draws = engine::DrawRecorder::Last().draws;
        return static_cast<std::size_t>(std::count_if(draws.begin(), draws.end(), [](const engine::DrawCall& draw) {
            return draw.kind == DrawKind::Single && draw.material->renderQueue == 3000;
        }));
    }

    engine::Mesh* mesh = nullptr;
    engine::Material* material = nullptr;
    BSPTreeSpatial* spatial = nullptr;
    CullMethod_FixedBound* volume = nullptr;
    SceneArrangement* arrangement = nullptr;
    std::shared_ptr<SceneWallBlockModifier> modifier;
};

TEST_F(SeeThroughWallTest, AHitWallIsHandedOverAcrossThreeFramesAndBack)
{
    for (int i = 0; i < 5; ++i)
        Wall(static_cast<float>(i * 3));
    Arrange();
    Aim(100); // nothing there
    Step();
    EXPECT_EQ(At(6).batched, 1);

    Aim(6);
    Step(); // first hit: still in its batch, and see-through on top
    EXPECT_EQ(At(6).batched, 1);
    EXPECT_EQ(At(6).seeThrough, 1);
    EXPECT_EQ(modifier->ModifiedIDs().size(), 1u);
    Step(); // from then on: see-through only
    EXPECT_EQ(At(6).batched, 0);
    EXPECT_EQ(At(6).seeThrough, 1);
    EXPECT_EQ(At(3).batched, 1);
    EXPECT_EQ(At(3).seeThrough, 0);

    Aim(100);
    Step(); // not hit any more: out of its batch still, drawn opaque once
    EXPECT_EQ(At(6).batched, 0);
    EXPECT_EQ(At(6).seeThrough, 0);
    EXPECT_EQ(At(6).opaque, 1);
    EXPECT_TRUE(modifier->ModifiedIDs().empty());
    Step(); // its batch draws it again
    EXPECT_EQ(At(6).batched, 1);
    EXPECT_EQ(At(6).opaque, 0);
}

TEST_F(SeeThroughWallTest, TheCapsuleIsAtLeastHalfAUnitThick)
{
    Wall(0);
    Wall(3);
    Arrange();
    // Radius 0: still 0.5, so a capsule 0.9 to the side of a unit wall touches it.
    Aim(0.9f);
    Step();
    EXPECT_EQ(At(0).seeThrough, 1);
    EXPECT_EQ(At(3).seeThrough, 0);
    modifier->SetRadius(1.5f);
    Step();
    EXPECT_EQ(At(3).seeThrough, 1);
}

TEST_F(SeeThroughWallTest, OnlyTheNearest64HitsCount)
{
    // 70 walls one behind the other, all in the sweep.
    for (int i = 0; i < 70; ++i) {
        engine::MeshRenderer* wall = AddRenderer(Vector3(0, 0, static_cast<float>(i * 2)), mesh, {material});
        wall->GetGameObject()->SetLayer(WALL_LAYER);
        wall->GetGameObject()->AddComponent<engine::BoxCollider>();
    }
    Arrange();
    modifier->SetMaxDistance(1000);
    Aim(0);
    Step();
    EXPECT_EQ(SeeThroughDraws(), 64u);
    EXPECT_EQ(modifier->ModifiedIDs().size(), 64u);
}

TEST_F(SeeThroughWallTest, AnInstanceReachedTwiceIsDrawnSeeThroughOnce)
{
    // A collider on the parent and one on a child: both hits reach the child's renderer.
    engine::GameObject* house = engine::GameObject::Create("House", root->GetTransform());
    house->SetLayer(WALL_LAYER);
    house->AddComponent<engine::BoxCollider>()->SetSize(Vector3(2, 2, 2));
    Wall(0, house);
    Arrange();
    Aim(0);
    Step();
    EXPECT_EQ(At(0).seeThrough, 1);
    EXPECT_EQ(SeeThroughDraws(), 1u);
}

TEST_F(SeeThroughWallTest, HiddenUnconvertedAndForeignInstancesAreLeftAlone)
{
    Wall(0);
    // Far off in both directions, so the tree puts it in a node of its own that the volume does not show.
    engine::MeshRenderer* far = Wall(0);
    far->GetTransform()->SetPosition(Vector3(50, 0, 50));
    // A collider alone, and a renderer on an inactive object: no converted renderer below either.
    engine::GameObject* bare = engine::GameObject::Create("Collider only", root->GetTransform());
    bare->GetTransform()->SetPosition(Vector3(20, 0, 0));
    bare->SetLayer(WALL_LAYER);
    bare->AddComponent<engine::BoxCollider>();
    // A renderer that another structure converted: its identifiers name that structure's instances.
    engine::GameObject* other = engine::GameObject::Create("Other structure");
    engine::MeshRenderer* foreign = Wall(30, other);
    other->AddComponent<BSPTreeSpatial>()->Build();
    Arrange(Vector3(10, 10, 10)); // the volume sees only the wall at 0
    for (const Vector3& aim : {Vector3(50, 0, 50), Vector3(20, 0, 0), Vector3(30, 0, 0)}) {
        SCOPED_TRACE(aim.x);
        Aim(aim.x, aim.z);
        Step();
        Step();
        EXPECT_EQ(SeeThroughDraws(), 0u);
        EXPECT_TRUE(modifier->ModifiedIDs().empty());
    }
    EXPECT_NE(foreign->GetGameObject()->GetComponent<BatchMeshMaterialMap>(), nullptr);
    // The far wall was hit, but its node is hidden: its flag stays down and it is drawn by nobody.
    const int farId = far->GetGameObject()->GetComponent<BatchMeshMaterialMap>()->CombinedIDs().at(0);
    EXPECT_FALSE(spatial->JobSchedule()
                     ->GetMeshMaterial(BatchMeshMaterialMap::GroupOf(farId))
                     .GetVisible(BatchMeshMaterialMap::IndexOf(farId)));
    Aim(0);
    Step();
    EXPECT_EQ(At(0).seeThrough, 1);
}

TEST_F(SeeThroughWallTest, WithoutBatchDrawsTheSeeThroughAndRefillDrawsStillAppear)
{
    Wall(0);
    Wall(3);
    Arrange();
    arrangement->SetForceNoDraw(true);
    Aim(0);
    Step();
    EXPECT_EQ(At(0).seeThrough, 1);
    EXPECT_EQ(engine::DrawRecorder::Last().CountDraws(DrawKind::Instanced), 0u);
    Aim(100);
    Step();
    EXPECT_EQ(At(0).opaque, 1);
    EXPECT_EQ(At(3).batched + At(3).opaque + At(3).seeThrough, 0);
}

TEST_F(SeeThroughWallTest, MovedToAnotherArrangementItGivesTheOldOneItsInstancesBack)
{
    Wall(0);
    Arrange();
    Aim(0);
    Step();
    Step();
    EXPECT_EQ(At(0).batched, 0);
    // The same modifier acting on an arrangement without a structure: the first one's instance is given back.
    auto* empty = engine::GameObject::Create("Empty")->AddComponent<SceneArrangement>();
    modifier->Update(*empty);
    EXPECT_TRUE(modifier->ModifiedIDs().empty());
    EXPECT_TRUE(spatial->JobSchedule()->GetMeshMaterial(0).GetVisible(0));
}

} // namespace
