// The spatial trees: what the collection converts, how the loose quadtree and the BSP tree place instances and
// special elements, and how culling shows and hides nodes and flags.
#include "tests/scene/scene_test_support.h"

#include "scene/batch_mesh_material_map.h"
#include "scene/tree_spatials.h"

#include "engine/render/gizmos.h"
#include "engine/render/light.h"
#include "engine/render/particle_system.h"
#include "engine/render/particle_system_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using Corvane::Common::StatService;
using Corvane::SceneManagement::Culling::CullMethodBase;
using Corvane::SceneManagement::Jobs::BatchMeshMaterialMap;
using Corvane::SceneManagement::SpatialStructure::DrawGizmoMode;
using Corvane::SceneManagement::SpatialStructure::SpatialAbstract;
using Corvane::SceneManagement::SpatialStructure::SpecialControlFlag;
using Corvane::SceneManagement::SpatialStructure::TreeNode;
using Corvane::SceneManagement::SpatialStructure::BSP::BSPTreeSpatial;
using Corvane::SceneManagement::SpatialStructure::Quadtree::QuadtreeNode;
using Corvane::SceneManagement::SpatialStructure::Quadtree::QuadtreeSpatial;
using engine::Bounds;
using engine::Vector3;

// A cull volume whose box the test sets.
class BoxVolume final : public CullMethodBase {
public:
    engine::Vector3 BoundsCenter() const override { return box.center; }
    bool Cull(const engine::Bounds& bounds) const override
    {
        return Corvane::SceneManagement::Culling::BoxesTouch(box, bounds);
    }
    engine::Bounds box;
};

class SpatialTreeTest : public CorvaneTest::StaticSceneTest {
protected:
    template <typename Spatial>
    Spatial* MakeSpatial(SpecialControlFlag control = SpecialControlFlag::None)
    {
        auto* spatial = root->AddComponent<Spatial>();
        spatial->SetControl(control);
        return spatial;
    }

    // Culls against a box and gives the nodes visited.
    std::int64_t Cull(SpatialAbstract& spatial, const Bounds& box)
    {
        volume->box = box;
        Corvane::Common::StatService::Get()->Set(StatService::StatName::CULL_PROCESS, 0);
        spatial.CullVisible(*volume);
        return Stat(StatService::StatName::CULL_PROCESS);
    }

    static bool Flag(SpatialAbstract& spatial, const engine::MeshRenderer& renderer, std::size_t submesh = 0)
    {
        const int id = renderer.GetGameObject()->GetComponent<BatchMeshMaterialMap>()->CombinedIDs().at(submesh);
        return spatial.JobSchedule()->GetMeshMaterial(BatchMeshMaterialMap::GroupOf(id)).GetVisible(
            BatchMeshMaterialMap::IndexOf(id));
    }

    // The instance indices kept in the node and below it, sorted.
    static std::vector<int> SubtreeInstances(const TreeNode& node)
    {
        std::vector<int> found;
        for (const auto& instance : node.Instances())
            found.push_back(instance.InstanceIndex);
        for (const auto& child : node.Children()) {
            if (child) {
                const std::vector<int> below = SubtreeInstances(*child);
                found.insert(found.end(), below.begin(), below.end());
            }
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    static int CountNodes(const TreeNode& node, int depth, int& deepest)
    {
        deepest = std::max(deepest, depth);
        int count = 1;
        for (const auto& child : node.Children()) {
            if (child)
                count += CountNodes(*child, depth + 1, deepest);
        }
        return count;
    }

    BoxVolume* volume = engine::GameObject::Create("Volume")->AddComponent<BoxVolume>();
    engine::Mesh* mesh = MakeMesh();
    engine::Material* material = MakeMaterial();
};

TEST_F(SpatialTreeTest, TheCollectionConvertsAndDisablesWhatItTakesAndLeavesTheRestToTheEngine)
{
    engine::MeshRenderer* plain = AddRenderer(Vector3(0, 0, 0), mesh, {material});
    engine::MeshRenderer* disabled = AddRenderer(Vector3(1, 0, 0), mesh, {material});
    disabled->SetEnabled(false);
    engine::GameObject* hidden = engine::GameObject::Create("Hidden", root->GetTransform());
    hidden->SetActive(false);
    engine::MeshRenderer* onInactive = AddRenderer(Vector3(2, 0, 0), mesh, {material}, Vector3::One(), hidden);
    engine::MeshRenderer* mismatched = AddRenderer(Vector3(3, 0, 0), MakeMesh(2), {material});
    engine::MeshRenderer* meshless = AddRenderer(Vector3(4, 0, 0), nullptr, {material});
    engine::MeshRenderer* twoParts = AddRenderer(Vector3(5, 0, 0), MakeMesh(2), {material, MakeMaterial()});

    auto* spatial = MakeSpatial<QuadtreeSpatial>();
    spatial->Build();
    EXPECT_EQ(spatial->RendererCount(), 4); // plain, disabled and the two submeshes
    EXPECT_FALSE(plain->IsEnabled());
    EXPECT_FALSE(disabled->IsEnabled());
    EXPECT_FALSE(twoParts->IsEnabled());
    // Not converted: on an inactive object (not disabled either), refused as a whole, or without a mesh; the engine
    // keeps drawing those.
    EXPECT_TRUE(onInactive->IsEnabled());
    EXPECT_EQ(onInactive->GetGameObject()->GetComponent<BatchMeshMaterialMap>(), nullptr);
    EXPECT_TRUE(mismatched->IsEnabled());
    EXPECT_TRUE(meshless->IsEnabled());
    EXPECT_EQ(log.Count(engine::LogType::Error), 2);
    // The instance indices follow the engine's search: depth first, in child order.
    EXPECT_EQ(disabled->GetGameObject()->GetComponent<BatchMeshMaterialMap>()->CombinedIDs().front(), 1);

    // Built once.
    spatial->Build();
    EXPECT_EQ(spatial->RendererCount(), 4);
}

TEST_F(SpatialTreeTest, ANestedStructureKeepsItsOwnRenderers)
{
    engine::GameObject* innerRoot = engine::GameObject::Create("Inner", root->GetTransform());
    engine::MeshRenderer* inner = AddRenderer(Vector3(0, 0, 0), mesh, {material}, Vector3::One(), innerRoot);
    AddRenderer(Vector3(9, 0, 0), mesh, {material});
    auto* innerSpatial = innerRoot->AddComponent<QuadtreeSpatial>();
    innerSpatial->Build();
    auto* outer = MakeSpatial<BSPTreeSpatial>();
    outer->Build();
    EXPECT_EQ(innerSpatial->RendererCount(), 1);
    EXPECT_EQ(outer->RendererCount(), 1);
    EXPECT_EQ(inner->GetGameObject()->GetComponents<BatchMeshMaterialMap>().size(), 1u);
}

TEST_F(SpatialTreeTest, AnEmptyStructureDrawsNothingAndKeepsItsLightsOff)
{
    engine::GameObject* lamp = engine::GameObject::Create("Lamp", root->GetTransform());
    auto* light = lamp->AddComponent<engine::Light>();
    auto* spatial = MakeSpatial<QuadtreeSpatial>(SpecialControlFlag::Light);
    spatial->Build();
    ASSERT_NE(spatial->Root(), nullptr);
    EXPECT_TRUE(spatial->Root()->Instances().empty());
    EXPECT_FALSE(spatial->Root()->HasChildren());
    ASSERT_NE(spatial->Root()->SpecialSceneElements(), nullptr);
    EXPECT_FALSE(light->IsEnabled());
    // Its box lies above its min nowhere: a volume around everything does not touch it, and nothing overflowed.
    const Bounds box = spatial->Root()->Bounds();
    EXPECT_TRUE(std::isfinite(box.center.x) && std::isfinite(box.extents.x));
    EXPECT_EQ(Cull(*spatial, Bounds(Vector3::Zero(), Vector3(1e6f, 1e6f, 1e6f))), 1);
    EXPECT_FALSE(spatial->Root()->IsVisible());
    EXPECT_FALSE(light->IsEnabled());
}

TEST_F(SpatialTreeTest, QuadtreeNodesSplitByTheRulesOfTheLooseQuadtree)
{
    auto* spatial = MakeSpatial<QuadtreeSpatial>();
    struct Placed {
        Vector3 position;
        Vector3 size;
    };
    struct Case {
        const char* name;
        std::vector<Placed> renderers;
        std::function<void(const TreeNode&)> check;
    };
    // Each case builds a fresh tree: it runs the node constructor on the schedule's instances directly.
    const std::vector<Case> cases = {
        {"a single instance is a leaf with its box",
         {{Vector3(3, 0, 3), Vector3(2, 2, 2)}},
         [](const TreeNode& node) {
             EXPECT_FALSE(node.HasChildren());
             EXPECT_EQ(node.Bounds(), Bounds(Vector3(3, 0, 3), Vector3(2, 2, 2)));
             EXPECT_EQ(node.Instances().size(), 1u);
         }},
        {"narrower than 5 in x never splits",
         {{Vector3(0, 0, 0), Vector3(1, 1, 1)}, {Vector3(3.9f, 0, 20), Vector3(1, 1, 1)}},
         [](const TreeNode& node) {
             EXPECT_FALSE(node.HasChildren());
             EXPECT_EQ(node.Instances().size(), 2u);
         }},
        {"exactly 5 wide splits",
         {{Vector3(0, 0, 0), Vector3(1, 1, 1)}, {Vector3(4, 0, 4), Vector3(1, 1, 1)}},
         [](const TreeNode& node) {
             EXPECT_TRUE(node.HasChildren());
             EXPECT_TRUE(node.Instances().empty());
             EXPECT_NE(node.Children()[0], nullptr);
             EXPECT_NE(node.Children()[3], nullptr);
         }},
        // The node spans 0..8 in x and z: quadrants are 4 × 4 (extents length √(4+4+h²)), the tall boxes go by length.
        // The node spans 0..9 in x and z: quadrants are 4.5 × 2 × 4.5, extents (2.25, 1, 2.25). A box of exactly
        // those extents goes down, one a little wider stays.
        {"an instance as long as a quadrant goes down, a longer one stays",
         {{Vector3(2, 0, 2), Vector3(4, 2, 4)},
          {Vector3(7, 0, 7), Vector3(4, 2, 4)},
          {Vector3(2.25f, 0, 2.25f), Vector3(4.5f, 2, 4.5f)},
          {Vector3(4.5f, 0, 4.5f), Vector3(4.6f, 2, 4.5f)}},
         [](const TreeNode& node) {
             ASSERT_EQ(node.Instances().size(), 1u);
             EXPECT_EQ(node.Instances()[0].InstanceIndex, 3);
             ASSERT_NE(node.Children()[0], nullptr);
             ASSERT_NE(node.Children()[3], nullptr);
             EXPECT_EQ(SubtreeInstances(*node.Children()[0]), (std::vector<int>{0, 2}));
             EXPECT_EQ(SubtreeInstances(*node.Children()[3]), std::vector<int>{1});
         }},
        {"a box across the centre lines goes to the first quadrant it touches",
         {{Vector3(0, 0, 0), Vector3(1, 1, 1)}, {Vector3(10, 0, 10), Vector3(1, 1, 1)},
          {Vector3(5, 0, 5), Vector3(1, 1, 1)}, {Vector3(9.5f, 0, 5.2f), Vector3(1, 1, 1)}},
         [](const TreeNode& node) {
             // The centre is (5, 5): the third box touches quadrant 0; the fourth (x 9..10, z 4.7..5.7) touches 2 first.
             ASSERT_NE(node.Children()[0], nullptr);
             ASSERT_NE(node.Children()[2], nullptr);
             EXPECT_EQ(node.Children()[1], nullptr);
             EXPECT_EQ(SubtreeInstances(*node.Children()[0]), (std::vector<int>{0, 2}));
             EXPECT_EQ(SubtreeInstances(*node.Children()[2]), std::vector<int>{3});
             EXPECT_EQ(SubtreeInstances(*node.Children()[3]), std::vector<int>{1});
             // The loose child box reaches beyond its quadrant.
             EXPECT_GT(node.Children()[2]->Bounds().Max().z, 5.0f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Corvane::SceneManagement::Jobs::DrawJobSchedule schedule;
        schedule.Prepare();
        for (const Placed& placed : c.renderers)
            schedule.ConvertRenderer(mesh, AddRenderer(placed.position, mesh, {material}, placed.size));
        const QuadtreeNode node(schedule, schedule.Instances(), 0);
        c.check(node);
    }
    (void)spatial;
}

TEST_F(SpatialTreeTest, TheQuadrantsOfANodeAreQuartersOfFullHeight)
{
    const auto quadrants = QuadtreeNode::GetSubBounds(Bounds(Vector3(4, 1, 4), Vector3(8, 2, 8)));
    EXPECT_EQ(quadrants[0].Min(), Vector3(0, 0, 0));
    EXPECT_EQ(quadrants[0].Max(), Vector3(4, 2, 4));
    EXPECT_EQ(quadrants[1].Min(), Vector3(0, 0, 4));
    EXPECT_EQ(quadrants[2].Min(), Vector3(4, 0, 0));
    EXPECT_EQ(quadrants[3].Max(), Vector3(8, 2, 8));
}

TEST_F(SpatialTreeTest, BspNodesSplitTheLowerHalfOfTheLongerAxis)
{
    auto* spatial = MakeSpatial<BSPTreeSpatial>();
    // 0..10 in x and z: equal extents split along z; the middle box's centre lies on the plane z = 5.
    AddRenderer(Vector3(0.5f, 0, 0.5f), mesh, {material});
    AddRenderer(Vector3(9.5f, 0, 9.5f), mesh, {material});
    AddRenderer(Vector3(9.5f, 0, 5), mesh, {material});
    spatial->Build();
    const TreeNode& node = *spatial->Root();
    EXPECT_TRUE(node.Instances().empty()); // everything went to the children, yet the node is shown like others
    ASSERT_NE(node.Children()[0], nullptr);
    ASSERT_NE(node.Children()[1], nullptr);
    // The lower half along z takes the first box and the one whose centre lies on the plane.
    EXPECT_EQ(SubtreeInstances(*node.Children()[0]), (std::vector<int>{0, 2}));
    EXPECT_EQ(SubtreeInstances(*node.Children()[1]), std::vector<int>{1});
    int deepest = 0;
    const int nodes = CountNodes(node, 0, deepest);
    EXPECT_EQ(Cull(*spatial, Bounds(Vector3(5, 0, 5), Vector3(100, 1, 100))), nodes);
    EXPECT_TRUE(node.IsVisible());
}

TEST_F(SpatialTreeTest, TheDepthCapsHoldWhereTheInstancesWouldSplitFurther)
{
    // Points at 0 and 5·3^k along the diagonal: every level peels off only the farthest, so without the caps the
    // trees would be 15 levels deep.
    struct Case {
        const char* name;
        bool quadtree;
        int maxDepth;
    };
    for (const Case& c : {Case{"quadtree", true, 8}, Case{"bsp", false, 9}}) {
        engine::GameObject* holder = engine::GameObject::Create(c.name);
        AddRenderer(Vector3::Zero(), mesh, {material}, Vector3(0.1f, 0.1f, 0.1f), holder);
        float position = 5.0f;
        for (int k = 0; k < 14; ++k, position *= 3.0f)
            AddRenderer(Vector3(position, 0, position), mesh, {material}, Vector3(0.1f, 0.1f, 0.1f), holder);
        SpatialAbstract* spatial = c.quadtree ? static_cast<SpatialAbstract*>(holder->AddComponent<QuadtreeSpatial>())
                                              : holder->AddComponent<BSPTreeSpatial>();
        spatial->Build();
        int deepest = 0;
        CountNodes(*spatial->Root(), 0, deepest);
        EXPECT_EQ(deepest, c.maxDepth) << c.name;
        EXPECT_EQ(SubtreeInstances(*spatial->Root()).size(), 15u) << c.name; // none lost
    }
}

TEST_F(SpatialTreeTest, CullingShowsTouchedNodesHidesTheRestAndStopsAtHiddenSubtrees)
{
    MakeMainCamera();
    std::vector<engine::MeshRenderer*> renderers;
    for (int x = 0; x < 4; ++x) {
        for (int z = 0; z < 4; ++z)
            renderers.push_back(AddRenderer(Vector3(x * 20.0f, 0, z * 20.0f), mesh, {material}));
    }
    auto* spatial = MakeSpatial<QuadtreeSpatial>();
    spatial->Build();
    int deepest = 0;
    const int nodes = CountNodes(*spatial->Root(), 0, deepest);
    ASSERT_GT(nodes, 1);
    for (const engine::MeshRenderer* renderer : renderers)
        EXPECT_FALSE(Flag(*spatial, *renderer)); // every instance starts hidden

    // A volume around everything visits every node and shows every instance.
    EXPECT_EQ(Cull(*spatial, Bounds(Vector3(30, 0, 30), Vector3(200, 10, 200))), nodes);
    for (const engine::MeshRenderer* renderer : renderers)
        EXPECT_TRUE(Flag(*spatial, *renderer));

    // A volume around the first renderer only: its instance alone stays shown.
    const std::int64_t visited = Cull(*spatial, Bounds(Vector3(0, 0, 0), Vector3(2, 2, 2)));
    EXPECT_LT(visited, nodes);
    for (std::size_t i = 0; i < renderers.size(); ++i)
        EXPECT_EQ(Flag(*spatial, *renderers[i]), i == 0) << i;

    // Far away: the root is hidden and the walk ends there; the next frame's jobs take nothing.
    EXPECT_EQ(Cull(*spatial, Bounds(Vector3(1000, 0, 1000), Vector3(1, 1, 1))), 1);
    for (const engine::MeshRenderer* renderer : renderers)
        EXPECT_FALSE(Flag(*spatial, *renderer));
    spatial->JobSchedule()->Schedule();
    spatial->JobSchedule()->Complete();
    spatial->JobSchedule()->Draw();
    EXPECT_TRUE(Pending().empty());
}

TEST_F(SpatialTreeTest, LightsAndParticleSystemsFollowTheNodeThatHoldsThem)
{
    AddRenderer(Vector3(0, 0, 0), mesh, {material});
    AddRenderer(Vector3(20, 0, 20), mesh, {material});
    auto addLight = [&](const char* name, engine::LightType type, const Vector3& position) {
        engine::GameObject* object = engine::GameObject::Create(name, root->GetTransform());
        object->GetTransform()->SetPosition(position);
        auto* light = object->AddComponent<engine::Light>();
        light->SetType(type);
        light->SetRange(0.5f);
        return light;
    };
    engine::Light* near = addLight("Near", engine::LightType::Point, Vector3(0, 0, 0));
    engine::Light* high = addLight("High", engine::LightType::Spot, Vector3(0, 50, 0));
    engine::Light* sun = addLight("Sun", engine::LightType::Directional, Vector3(0, 0, 0));
    engine::Light* panel = addLight("Panel", engine::LightType::Rectangle, Vector3(0, 0, 0));
    engine::Light* off = addLight("Off", engine::LightType::Point, Vector3(20, 0, 20));
    off->SetEnabled(false);
    engine::GameObject* fx = engine::GameObject::Create("Fx", root->GetTransform());
    fx->GetTransform()->SetPosition(Vector3(20, 0, 20));
    auto* system = fx->AddComponent<engine::ParticleSystem>();
    auto* fxRenderer = fx->AddComponent<engine::ParticleSystemRenderer>();
    fxRenderer->SetLocalBounds(Bounds(Vector3::Zero(), Vector3(0.5f, 0.5f, 0.5f)));
    system->Play();

    auto* spatial = MakeSpatial<QuadtreeSpatial>(static_cast<SpecialControlFlag>(
        static_cast<int>(SpecialControlFlag::Light) | static_cast<int>(SpecialControlFlag::ParticleSystem)));
    spatial->Build();
    // Collected elements are switched off at once; directional and area lights are never collected.
    EXPECT_FALSE(near->IsEnabled());
    EXPECT_FALSE(high->IsEnabled());
    EXPECT_FALSE(system->IsPlaying());
    EXPECT_FALSE(fxRenderer->IsEnabled());
    EXPECT_TRUE(sun->IsEnabled());
    EXPECT_TRUE(panel->IsEnabled());
    // The light above every mesh lies in no child box: the root keeps it, lights first.
    const auto* rootElements = spatial->Root()->SpecialSceneElements();
    ASSERT_NE(rootElements, nullptr);
    ASSERT_EQ(rootElements->size(), 1u);
    EXPECT_EQ(rootElements->front().Component(), high);
    EXPECT_EQ(rootElements->front().Bounds().extents, Vector3(0.25f, 0, 0.25f)); // half the range

    Cull(*spatial, Bounds(Vector3(0, 0, 0), Vector3(2, 2, 2)));
    EXPECT_TRUE(near->IsEnabled());
    EXPECT_TRUE(high->IsEnabled());
    EXPECT_FALSE(off->IsEnabled());
    EXPECT_FALSE(system->IsPlaying());
    Cull(*spatial, Bounds(Vector3(20, 0, 20), Vector3(2, 2, 2)));
    EXPECT_FALSE(near->IsEnabled());
    // A light that was off in the scene is switched on with its node.
    EXPECT_TRUE(off->IsEnabled());
    EXPECT_TRUE(system->IsPlaying());
    EXPECT_TRUE(fxRenderer->IsEnabled());
    EXPECT_TRUE(sun->IsEnabled());
}

TEST_F(SpatialTreeTest, TheEditorBoxesFollowTheGizmoMode)
{
    for (int x = 0; x < 3; ++x)
        AddRenderer(Vector3(x * 30.0f, 0, x * 30.0f), mesh, {material});
    auto* spatial = MakeSpatial<QuadtreeSpatial>();
    spatial->Build();
    int deepest = 0;
    const int nodes = CountNodes(*spatial->Root(), 0, deepest);
    engine::Gizmos::Clear();
    spatial->SetGizmoMode(DrawGizmoMode::All);
    spatial->OnDrawGizmosSelected();
    EXPECT_EQ(engine::Gizmos::Drawn().size(), static_cast<std::size_t>(nodes));
    engine::Gizmos::Clear();
    spatial->SetGizmoMode(DrawGizmoMode::Leaf);
    spatial->OnDrawGizmosSelected();
    EXPECT_LT(engine::Gizmos::Drawn().size(), static_cast<std::size_t>(nodes));
    EXPECT_GE(engine::Gizmos::Drawn().size(), 3u);
}

} // namespace
