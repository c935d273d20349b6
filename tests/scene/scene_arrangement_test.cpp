// The scene arrangement: builds on its first frame, re-culls when the volume has moved far enough, runs the jobs
// every frame, lets modifiers act after them and draws; a scene document from a game folder is drawn the same way.
#include "tests/scene/scene_test_support.h"

#include "scene/cull_method_fixed_bound.h"
#include "scene/i_scene_modifier.h"
#include "scene/scene_arrangement.h"
#include "scene/scene_component_types.h"
#include "scene/tree_spatials.h"

#include "engine/engine.h"
#include "engine/render/draw_record.h"
#include "engine/scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace {

using Corvane::Common::StatService;
using Corvane::SceneManagement::SceneArrangement;
using Corvane::SceneManagement::Culling::CullMethod_FixedBound;
using Corvane::SceneManagement::Modifier::ISceneModifier;
using Corvane::SceneManagement::SpatialStructure::Quadtree::QuadtreeSpatial;
using engine::DrawRecorder;
using engine::Vector3;

class ScriptedModifier final : public ISceneModifier {
public:
    explicit ScriptedModifier(std::function<void(SceneArrangement&)> action) : m_action(std::move(action)) {}
    void Update(SceneArrangement& arrangement) override { m_action(arrangement); }

private:
    std::function<void(SceneArrangement&)> m_action;
};

class SceneArrangementTest : public CorvaneTest::StaticSceneTest {
protected:
    // A 10 × 10 grid of unit boxes 10 apart, a quadtree over them, a volume of size 4 at `start`, an arrangement.
    void SetUpGrid(const Vector3& start = Vector3::Zero())
    {
        mainCamera = MakeMainCamera();
        engine::Mesh* mesh = MakeMesh();
        engine::Material* material = MakeMaterial();
        for (int x = 0; x < 10; ++x) {
            for (int z = 0; z < 10; ++z)
                AddRenderer(Vector3(x * 10.0f, 0, z * 10.0f), mesh, {material});
        }
        spatial = root->AddComponent<QuadtreeSpatial>();
        engine::GameObject* volumeObject = engine::GameObject::Create("Volume");
        volumeObject->SetActive(false);
        volume = volumeObject->AddComponent<CullMethod_FixedBound>();
        volume->SetCullSize(Vector3(4, 4, 4));
        volumeObject->SetActive(true);
        target = engine::GameObject::Create("Target")->GetTransform();
        target->SetPosition(start);
        volume->SetAttachTransform(target);
        arrangement = engine::GameObject::Create("Arrangement")->AddComponent<SceneArrangement>();
        arrangement->SetSpatial(spatial);
        arrangement->SetCullMethod(volume);
    }

    static void Step() { engine::Engine::Step(CorvaneTest::FRAME); }
    static std::int64_t CullProcess() { return Stat(StatService::StatName::CULL_PROCESS); }
    static const engine::FrameRecord& Shown() { return DrawRecorder::Last(); }
    // Where the drawn instances of the last frame stand.
    static std::vector<Vector3> ShownPositions()
    {
        std::vector<Vector3> positions;
        for (const engine::DrawCall& draw : Shown().draws) {
            for (const engine::Matrix4x4& world : Shown().Matrices(draw))
                positions.push_back(world.MultiplyPoint3x4(Vector3()));
        }
        return positions;
    }
    static bool Drawn(const Vector3& position)
    {
        const std::vector<Vector3> positions = ShownPositions();
        return std::find(positions.begin(), positions.end(), position) != positions.end();
    }

    engine::Camera* mainCamera = nullptr;
    QuadtreeSpatial* spatial = nullptr;
    CullMethod_FixedBound* volume = nullptr;
    engine::Transform* target = nullptr;
    SceneArrangement* arrangement = nullptr;
};

TEST_F(SceneArrangementTest, TheFirstFrameCullsAndAStillVolumeVisitsNoNodeAfterwards)
{
    SetUpGrid(Vector3(0, 0, 0));
    Step();
    EXPECT_EQ(Stat(StatService::StatName::TOTAL_RENDERERS_TO_CULL), 100);
    const std::int64_t firstCull = CullProcess();
    EXPECT_GT(firstCull, 0);
    // The volume's own update may come after the early step: the first cull used its wake box at the origin too.
    ASSERT_EQ(Shown().draws.size(), 1u);
    EXPECT_EQ(Shown().draws[0].kind, engine::DrawKind::Single);
    EXPECT_EQ(Shown().ForCamera(mainCamera)->ShownDraws().size(), 1u);
    for (int frame = 0; frame < 3; ++frame) {
        Step();
        EXPECT_EQ(CullProcess(), 0);
        EXPECT_EQ(Stat(StatService::StatName::TOTAL_RENDERERS_TO_CULL), 100);
        // The jobs run every frame: the flags of the last cull are drawn again.
        EXPECT_EQ(Shown().CountInstances(), 1u);
    }
}

TEST_F(SceneArrangementTest, AMoveReCullsOnlyBeyondTheThresholdMeasuredFromTheLastReCull)
{
    SetUpGrid(Vector3(0, 0, 0));
    Step();
    Step();
    EXPECT_EQ(arrangement->RecordPosition(), Vector3(0, 0, 0));
    // 0.5 units: a squared distance of exactly 0.25 is not more than the threshold.
    target->SetPosition(Vector3(0.5f, 0, 0));
    Step();
    Step();
    EXPECT_EQ(CullProcess(), 0);
    EXPECT_EQ(arrangement->RecordPosition(), Vector3(0, 0, 0));
    // Another 0.1 adds up from the last re-cull position, not from the previous frame's.
    target->SetPosition(Vector3(0.6f, 0, 0));
    Step();
    Step();
    EXPECT_EQ(arrangement->RecordPosition(), Vector3(0.6f, 0, 0));
    // Moved onto the renderer at (10, 0, 20): it is drawn with what shares its tree node, the far ones are not.
    target->SetPosition(Vector3(10, 0, 20));
    Step();
    Step();
    EXPECT_TRUE(Drawn(Vector3(10, 0, 20)));
    EXPECT_FALSE(Drawn(Vector3(0, 0, 0)));
    EXPECT_FALSE(Drawn(Vector3(90, 0, 90)));
    // A volume between four renderers sees all four, drawn instanced for every camera.
    volume->SetCullSize(Vector3(12, 4, 12));
    target->SetPosition(Vector3(45, 0, 45));
    Step();
    Step();
    for (const Vector3& corner : {Vector3(40, 0, 40), Vector3(50, 0, 40), Vector3(40, 0, 50), Vector3(50, 0, 50)})
        EXPECT_TRUE(Drawn(corner));
    EXPECT_LT(Shown().CountInstances(), 100u);
    EXPECT_EQ(Shown().CountDraws(engine::DrawKind::Instanced), 1u);
}

TEST_F(SceneArrangementTest, ModifiersActAfterTheJobsInOrderAndAFailingOneCostsNothingElse)
{
    SetUpGrid(Vector3(0, 0, 0));
    std::vector<std::string> journal;
    auto counting = std::make_shared<ScriptedModifier>([&](SceneArrangement&) { journal.push_back("count"); });
    auto failing = std::make_shared<ScriptedModifier>([&](SceneArrangement&) {
        journal.push_back("fail");
        throw std::runtime_error("modifier failed");
    });
    std::shared_ptr<ScriptedModifier> late;
    auto adding = std::make_shared<ScriptedModifier>([&](SceneArrangement& self) {
        journal.push_back("add");
        if (!late) {
            late = std::make_shared<ScriptedModifier>([&](SceneArrangement&) { journal.push_back("late"); });
            self.AddModifier(late); // acts from the next late step
        }
    });
    arrangement->AddModifier(counting);
    arrangement->AddModifier(failing);
    arrangement->AddModifier(counting); // twice: acts twice
    arrangement->AddModifier(adding);
    arrangement->AddModifier(nullptr);
    EXPECT_EQ(log.Count(engine::LogType::Error), 1);
    EXPECT_EQ(arrangement->ModifierCount(), 4u);

    Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"count", "fail", "count", "add"}));
    EXPECT_EQ(log.Count(engine::LogType::Exception, "modifier failed"), 1);
    EXPECT_EQ(Shown().CountInstances(), 1u); // the batches were still drawn
    journal.clear();
    Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"count", "fail", "count", "add", "late"}));
}

TEST_F(SceneArrangementTest, WithoutBatchDrawsTheJobsAndModifiersStillRun)
{
    SetUpGrid(Vector3(0, 0, 0));
    arrangement->SetForceNoDraw(true);
    int seen = -1;
    // A modifier reads what the jobs collected this frame and draws one instance itself.
    arrangement->AddModifier(std::make_shared<ScriptedModifier>([&](SceneArrangement& self) {
        auto& group = self.Spatial()->JobSchedule()->GetMeshMaterial(0);
        seen = group.Chunk(0).GetVisibleCount();
        group.DrawOneMesh(55);
    }));
    Step();
    EXPECT_EQ(seen, 1);
    ASSERT_EQ(Shown().draws.size(), 1u);
    EXPECT_EQ(Shown().Matrices(Shown().draws[0])[0].MultiplyPoint3x4(Vector3()), Vector3(50, 0, 50));
}

TEST_F(SceneArrangementTest, FlagsAModifierChangesShowInTheNextFramesBatches)
{
    SetUpGrid(Vector3(0, 0, 0));
    bool hide = false;
    arrangement->AddModifier(std::make_shared<ScriptedModifier>([&](SceneArrangement& self) {
        if (hide)
            self.Spatial()->JobSchedule()->GetMeshMaterial(0).SetVisible(0, false);
    }));
    Step();
    EXPECT_EQ(Shown().CountInstances(), 1u);
    hide = true;
    Step();
    EXPECT_EQ(Shown().CountInstances(), 1u); // collected before the modifier hid it
    hide = false;
    Step();
    EXPECT_EQ(Shown().CountInstances(), 0u);
}

TEST_F(SceneArrangementTest, MissingOrDestroyedPartsAreReportedOnceAndNothingIsDrawn)
{
    auto* lonely = engine::GameObject::Create("Lonely")->AddComponent<SceneArrangement>();
    for (int frame = 0; frame < 3; ++frame)
        Step();
    EXPECT_EQ(log.Count(engine::LogType::Error), 1);
    EXPECT_EQ(lonely->Spatial(), nullptr);

    SetUpGrid(Vector3(0, 0, 0));
    Step();
    EXPECT_EQ(Shown().CountInstances(), 1u);
    engine::Object::Destroy(spatial);
    log.Clear();
    for (int frame = 0; frame < 3; ++frame)
        Step();
    EXPECT_EQ(log.Count(engine::LogType::Error), 1);
    EXPECT_EQ(arrangement->Spatial(), nullptr);
    EXPECT_TRUE(Shown().draws.empty());
}

TEST_F(SceneArrangementTest, AStaticSceneFromAGameFolderIsCulledAndDrawn)
{
    Corvane::SceneManagement::RegisterSceneComponentTypes();
    folders.shipped.Write("Assets/Meshes/Rock.mesh", R"({"subMeshCount": 1, "bounds": {"center": [0, 0, 0], "size": [1, 1, 1]}})");
    folders.shipped.Write("Assets/Materials/Rock.mat", R"({"shader": "Standard/Lit", "enableInstancing": true})");
    std::string rocks;
    for (int i = 0; i < 30; ++i) {
        rocks += (i ? ",\n" : "") + std::string(R"({"name": "Rock", "transform": {"position": [)")
            + std::to_string(i % 6 * 6) + ", 0, " + std::to_string(i / 6 * 6) + R"(]}, "components": [{"type": "MeshFilter", "fields": {"sharedMesh": {"key": "Assets/Meshes/Rock.mesh"}}},
                 {"type": "MeshRenderer", "fields": {"sharedMaterials": [{"key": "Assets/Materials/Rock.mat"}]}}]})";
    }
    folders.shipped.Write("Assets/Scenes/Quarry.scene", R"({"name": "Quarry", "roots": [
        {"name": "Camera", "components": [{"type": "Camera", "fields": {"main": true}}]},
        {"name": "Cull", "id": 2, "components": [{"type": "CullMethod_FixedBound", "id": 3,
            "fields": {"cullSize": [10, 4, 10], "offset": [4, 0, 0]}}]},
        {"name": "Static", "id": 4, "components": [{"type": "BSPTreeSpatial", "id": 5, "fields": {"control": 2}}],
         "children": [)" + rocks + R"(]},
        {"name": "Arrangement", "components": [{"type": "SceneArrangement",
            "fields": {"spatial": {"ref": 5}, "cullMethod": {"ref": 3}, "updateTriggerThreshold": 1.0}}]}]})");
    engine::CatalogHandle load = engine::Catalog::LoadSceneAsync("Assets/Scenes/Quarry.scene");
    load.WaitForCompletion();
    ASSERT_TRUE(load.IsDone());
    ASSERT_NE(load.Result(), nullptr) << load.Error();
    Step();
    Step();
    // A 6 × 5 grid 6 apart; the volume spans x -1..9, z -5..5: the rocks at (0, 0) and (6, 0) are in it, the far
    // corner is culled.
    EXPECT_EQ(Stat(StatService::StatName::TOTAL_RENDERERS_TO_CULL), 30);
    EXPECT_TRUE(Drawn(Vector3(0, 0, 0)));
    EXPECT_TRUE(Drawn(Vector3(6, 0, 0)));
    EXPECT_FALSE(Drawn(Vector3(30, 0, 24)));
    EXPECT_LT(Shown().CountInstances(), 30u);
    EXPECT_EQ(Shown().cameras.size(), 1u);
    EXPECT_EQ(Shown().cameras[0].ShownDraws().size(), 1u);
}

} // namespace
