// The batch schedule: renderers become grouped instances in chunks of 1024, the collecting jobs gather the visible
// matrices, and each chunk draws nothing, one single draw for the main camera, or instanced draws for every camera.
#include "tests/scene/scene_test_support.h"

#include "scene/batch_mesh_material_map.h"
#include "scene/draw_job_schedule.h"

#include "core/errors.h"

#include "engine/render/graphics.h"

#include <fmt/format.h>

#include <gtest/gtest.h>

namespace {

using Corvane::SceneManagement::Jobs::BatchMeshMaterial;
using Corvane::SceneManagement::Jobs::BatchMeshMaterialMap;
using Corvane::SceneManagement::Jobs::DrawJobSchedule;
using engine::DrawKind;
using engine::Vector3;

// Drives a DrawJobSchedule by hand through its whole life. Prepare opens a build, ConvertRenderer
// turns renderers into instances, AfterBuild sorts these into groups of chunks, and then Schedule,
// Complete and Draw run per frame. No culling takes part: the tests set visibility flags on a
// group themselves, so the expected draws follow directly from the flags. What was drawn is read
// back from the draw recorder, which keeps collecting until it is cleared.
class BatchDrawingTest : public CorvaneTest::StaticSceneTest {
protected:
    // `count` renderers of one mesh and material in a row, converted.
    void ConvertRow(int count, engine::Mesh* mesh, engine::Material* material)
    {
        // Instance i stands at x = i, so a matrix that moves the origin to (9, 0, 0) is known to
        // belong to instance 9.
        for (int i = 0; i < count; ++i)
            schedule.ConvertRenderer(mesh, AddRenderer(Vector3(static_cast<float>(i), 0, 0), mesh, {material}));
    }

    // Closes the build that Prepare opened. Groups and chunks can be read from here on, and
    // further conversions are refused until another build.
    void Build()
    {
        schedule.AfterBuild();
    }

    // Flags must be set before this call, because the jobs gather matrices from the flags they
    // find. Nothing here steps the engine, so the draws stay pending in the current record.
    void Frame()
    {
        schedule.Schedule();
        schedule.Complete();
        schedule.Draw();
    }

    // GoogleTest makes a new fixture object for each test, so group numbers start at 0 in each of
    // them.
    DrawJobSchedule schedule;
};

// Checks both sides of the chunk limit: 1024 instances fill one chunk exactly, while 1025 need a
// second chunk that holds a single instance.
TEST_F(BatchDrawingTest, GroupsAreCutIntoChunksOf1024)
{
    engine::Mesh* mesh = MakeMesh();
    engine::Material* exact = MakeMaterial();
    engine::Material* over = MakeMaterial();
    schedule.Prepare();
    ConvertRow(1024, mesh, exact);
    ConvertRow(1025, mesh, over);
    // Before the build ends, instances wait in one flat list across both materials: 1024 + 1025 =
    // 2049. AfterBuild moves them into groups and leaves the list empty.
    EXPECT_EQ(schedule.Instances().size(), 2049u);
    Build();
    EXPECT_TRUE(schedule.Instances().empty());
    ASSERT_EQ(schedule.GroupCount(), 2);
    EXPECT_EQ(schedule.GetMeshMaterial(0).ChunkCount(), 1);
    EXPECT_EQ(schedule.GetMeshMaterial(1).ChunkCount(), 2);
    EXPECT_EQ(schedule.GetMeshMaterial(1).Chunk(1).Length(), 1);
    EXPECT_THROW(schedule.GetMeshMaterial(2), Corvane::IndexOutOfRangeException);
    EXPECT_THROW(schedule.GetMeshMaterial(-1), Corvane::IndexOutOfRangeException);
    // The limit is the group's instance count, not the room in its chunks. Index 1025 would be
    // element 1 of chunk 1, below 1024 but past that chunk's length of 1.
    EXPECT_THROW(schedule.GetMeshMaterial(1).SetVisible(1025, true), Corvane::IndexOutOfRangeException);
    EXPECT_THROW(schedule.GetMeshMaterial(1).GetVisible(-1), Corvane::IndexOutOfRangeException);
}

TEST_F(BatchDrawingTest, AChunkDrawsNothingOneSingleDrawOrInstancedDrawsByItsVisibleCount)
{
    engine::Camera* main = MakeMainCamera();
    engine::Mesh* mesh = MakeMesh();
    engine::Material* material = MakeMaterial();
    schedule.Prepare();
    // Two full chunks: indices 0 to 1023 lie in chunk 0, and 1024 to 2047 in chunk 1.
    ConvertRow(2048, mesh, material);
    Build();
    BatchMeshMaterial& group = schedule.GetMeshMaterial(0);

    struct Case {
        const char* name;
        std::vector<int> visible;
        std::vector<DrawKind> draws;
        std::vector<std::size_t> counts;
    };
    // Selects chunk 1 completely and nothing in chunk 0, so the two expected draws, 1023 + 1 =
    // 1024 matrices, both come from one chunk.
    std::vector<int> wholeChunk(1024);
    for (int i = 0; i < 1024; ++i)
        wholeChunk[static_cast<std::size_t>(i)] = 1024 + i;
    // Visible counts are judged per chunk and not added up over the group: two visible instances
    // in one chunk make an instanced draw, but one in each of two chunks makes two single draws.
    const std::vector<Case> cases = {
        {"none visible", {}, {}, {}},
        {"one", {5}, {DrawKind::Single}, {1}},
        {"two", {5, 700}, {DrawKind::Instanced}, {2}},
        {"one in each chunk", {0, 1024}, {DrawKind::Single, DrawKind::Single}, {1, 1}},
        // A whole chunk is more than one instanced draw takes: it is split, the rest still instanced.
        {"a whole chunk", wholeChunk, {DrawKind::Instanced, DrawKind::Instanced}, {1023, 1}},
    };
    for (const Case& c : cases) {
        // Flags outlive a frame, so those of the previous case have to be cleared or they would be
        // drawn again.
        for (int i = 0; i < group.InstanceCount(); ++i)
            group.SetVisible(i, false);
        for (int index : c.visible)
            group.SetVisible(index, true);
        engine::DrawRecorder::Current().Clear();
        log.Clear();
        Frame();
        // Stops the test on a mismatch, since the loop below indexes the pending draws by the
        // expected count.
        ASSERT_EQ(Pending().size(), c.draws.size()) << c.name;
        for (std::size_t d = 0; d < c.draws.size(); ++d) {
            const engine::DrawCall& draw = Pending()[d];
            EXPECT_EQ(draw.kind, c.draws[d]) << c.name;
            EXPECT_EQ(draw.matrixCount, c.counts[d]) << c.name;
            // Single draws are for the main camera only; instanced ones for every camera.
            EXPECT_EQ(draw.cameraId, draw.kind == DrawKind::Single ? main->GetInstanceID() : 0) << c.name;
            EXPECT_TRUE(draw.emptyProperties) << c.name;
            EXPECT_EQ(draw.layer, 0) << c.name;
        }
        EXPECT_EQ(log.Count(engine::LogType::Error), 0) << c.name;
    }
    // The matrices are the visible instances' own, in chunk order.
    group.SetVisible(0, false);
    group.SetVisible(1024, false);
    group.SetVisible(3, true);
    group.SetVisible(9, true);
    engine::DrawRecorder::Current().Clear();
    Frame();
    // The last case left 1024 to 2047 visible and only 1024 was hidden since, so chunk 1 still
    // draws its other 1023. Chunks draw in order, which makes the front entry chunk 0's draw with
    // just instances 3 and 9.
    const auto matrices = engine::DrawRecorder::Current().Matrices(Pending().front());
    ASSERT_EQ(matrices.size(), 2u);
    EXPECT_EQ(matrices[0].MultiplyPoint3x4(Vector3::Zero()), Vector3(3, 0, 0));
    EXPECT_EQ(matrices[1].MultiplyPoint3x4(Vector3::Zero()), Vector3(9, 0, 0));
}

TEST_F(BatchDrawingTest, CombinedIdentifiersNameGroupAndIndexAndTheSecondChunkStartsAt1024)
{
    engine::Mesh* mesh = MakeMesh();
    std::vector<engine::Material*> groups{MakeMaterial(), MakeMaterial(), MakeMaterial(), MakeMaterial()};
    schedule.Prepare();
    // Three materials with one renderer each take groups 0, 1 and 2, so the row that follows
    // becomes group 3.
    for (int g = 0; g < 3; ++g)
        schedule.ConvertRenderer(mesh, AddRenderer(Vector3(0, 0, 0), mesh, {groups[static_cast<std::size_t>(g)]}));
    ConvertRow(1025, mesh, groups[3]);
    Build();
    // The last child is the renderer added last, number 1024 of the row.
    const auto* last = root->GetTransform()->GetChild(root->GetTransform()->GetChildCount() - 1)->GetGameObject();
    const auto* map = last->GetComponent<BatchMeshMaterialMap>();
    ASSERT_NE(map, nullptr);
    const int id = map->CombinedIDs().at(0);
    // The group is multiplied by the offset and the index added, so division and remainder can
    // take them apart again. A group number above zero shows that both parts are really stored.
    EXPECT_EQ(id, 3 * BatchMeshMaterialMap::MESH_MATERIAL_OFFSET + 1024);
    EXPECT_EQ(BatchMeshMaterialMap::GroupOf(id), 3);
    EXPECT_EQ(BatchMeshMaterialMap::IndexOf(id), 1024);
    EXPECT_EQ(map->ScheduleId(), schedule.Id());
    // Instance 1024 is element 0 of chunk 1: its flag and its matrix are that element's.
    BatchMeshMaterial& group = schedule.GetMeshMaterial(3);
    group.SetVisible(1024, true);
    EXPECT_TRUE(group.Chunk(1).GetVisible(0));
    EXPECT_EQ(group.Chunk(1).GetWorldMatrix(0).MultiplyPoint3x4(Vector3::Zero()), Vector3(1024, 0, 0));
}

TEST_F(BatchDrawingTest, ALaterRendererJoinsTheGroupOfItsMeshMaterialAndSubmeshWithTheFirstOnesShadows)
{
    engine::Mesh* twoParts = MakeMesh(2);
    engine::Material* stone = MakeMaterial();
    schedule.Prepare();
    // Both submeshes use the same material, which leaves the submesh index as the one thing that
    // tells their keys apart.
    engine::MeshRenderer* first = AddRenderer(Vector3(0, 0, 0), twoParts, {stone, stone});
    first->SetShadowCastingMode(engine::ShadowCastingMode::TwoSided);
    first->SetReceiveShadows(false);
    engine::MeshRenderer* second = AddRenderer(Vector3(1, 0, 0), twoParts, {stone, stone});
    second->SetShadowCastingMode(engine::ShadowCastingMode::Off);
    ASSERT_TRUE(schedule.ConvertRenderer(twoParts, first));
    ASSERT_TRUE(schedule.ConvertRenderer(twoParts, second));
    Build();
    // The submesh is part of the key, so each submesh keeps its own group and is drawn as itself.
    ASSERT_EQ(schedule.GroupCount(), 2);
    EXPECT_EQ(schedule.GetMeshMaterial(0).SubMeshIndex(), 0);
    EXPECT_EQ(schedule.GetMeshMaterial(1).SubMeshIndex(), 1);
    // The second renderer is instance 1 in both groups, and its identifiers are listed in submesh
    // order.
    EXPECT_EQ(second->GetGameObject()->GetComponent<BatchMeshMaterialMap>()->CombinedIDs(),
              (std::vector<int>{1, BatchMeshMaterialMap::MESH_MATERIAL_OFFSET + 1}));
    // The group keeps the shadow settings of the renderer that made it.
    EXPECT_EQ(schedule.GetMeshMaterial(0).ShadowCastingMode(), engine::ShadowCastingMode::TwoSided);
    EXPECT_FALSE(schedule.GetMeshMaterial(0).ReceiveShadow());
    MakeMainCamera();
    // Two visible instances in group 0 give one instanced draw. Group 1 has no visible instance
    // and adds none.
    schedule.GetMeshMaterial(0).SetVisible(0, true);
    schedule.GetMeshMaterial(0).SetVisible(1, true);
    Frame();
    ASSERT_EQ(Pending().size(), 1u);
    EXPECT_EQ(Pending()[0].shadowCasting, engine::ShadowCastingMode::TwoSided);
    EXPECT_FALSE(Pending()[0].receiveShadows);
}

TEST_F(BatchDrawingTest, RenderersThatCannotBeConvertedSayWhy)
{
    engine::Mesh* twoParts = MakeMesh(2);
    engine::Mesh* onePart = MakeMesh();
    engine::Material* plain = MakeMaterial(false);
    engine::Material* instanced = MakeMaterial();

    // No build is open yet, so the conversion is refused with one error.
    engine::MeshRenderer* outsideBuild = AddRenderer(Vector3(), onePart, {instanced});
    EXPECT_FALSE(schedule.ConvertRenderer(onePart, outsideBuild));
    EXPECT_EQ(log.Count(engine::LogType::Error), 1);

    schedule.Prepare();
    log.Clear();
    // Two submeshes with one material are rejected as a whole, before a map component is added to
    // the object.
    engine::MeshRenderer* mismatch = AddRenderer(Vector3(), twoParts, {instanced});
    EXPECT_FALSE(schedule.ConvertRenderer(twoParts, mismatch));
    EXPECT_EQ(log.Count(engine::LogType::Error,
                        "Only supports one-to-one correspondence between SubMesh and material : " + mismatch->GetName()),
              1);
    EXPECT_EQ(mismatch->GetGameObject()->GetComponent<BatchMeshMaterialMap>(), nullptr);

    engine::MeshRenderer* halfInstanced = AddRenderer(Vector3(), twoParts, {plain, instanced});
    // One usable submesh is enough for success. The skipped one creates no group, so the instanced
    // one becomes instance 0 of group 0, with identifier 0.
    EXPECT_TRUE(schedule.ConvertRenderer(twoParts, halfInstanced));
    EXPECT_EQ(log.Count(engine::LogType::Error, plain->GetName() + " instancing is disabled"), 1);
    // A skipped submesh is marked so that it never names instance 0 of group 0.
    EXPECT_EQ(halfInstanced->GetGameObject()->GetComponent<BatchMeshMaterialMap>()->CombinedIDs(),
              (std::vector<int>{BatchMeshMaterialMap::SKIPPED, 0}));
    EXPECT_EQ(schedule.Instances().size(), 1u);
    Build();
    log.Clear();
    EXPECT_FALSE(schedule.ConvertRenderer(onePart, AddRenderer(Vector3(), onePart, {instanced})));
    EXPECT_EQ(log.Count(engine::LogType::Error), 1);
}

TEST_F(BatchDrawingTest, IdentifiersThatWouldNotFitAreSkippedInsteadOfOverflowing)
{
    engine::Mesh* mesh = MakeMesh();
    schedule.Prepare();
    // Group 2147 still fits (2147000000 + index, up to 2147483647); group 2148 would overflow a signed 32-bit value.
    constexpr int GROUPS = 2149;
    engine::MeshRenderer* last = nullptr;
    for (int g = 0; g < GROUPS; ++g) {
        // A new material per renderer forces a new group each time, so the group number equals g
        // and the final renderer asks for group 2148.
        engine::Material* material = MakeMaterial();
        last = AddRenderer(Vector3(), mesh, {material});
        schedule.ConvertRenderer(mesh, last);
    }
    // Read while the build is still open, because ending it empties this list.
    EXPECT_EQ(schedule.Instances().size(), static_cast<std::size_t>(GROUPS - 1));
    EXPECT_EQ(last->GetGameObject()->GetComponent<BatchMeshMaterialMap>()->CombinedIDs(),
              std::vector<int>{BatchMeshMaterialMap::SKIPPED});
    EXPECT_EQ(log.Count(engine::LogType::Error), 1);
}

TEST_F(BatchDrawingTest, SingleInstancesAreDrawnForModifiersOpaqueOrSeeThrough)
{
    engine::Camera* main = MakeMainCamera();
    engine::Mesh* mesh = MakeMesh();
    engine::Material* material = MakeMaterial(true, engine::Color(0.2f, 0.4f, 0.6f, 1));
    material->SetFloat("_Smoothness", 0.7f);
    schedule.Prepare();
    ConvertRow(3, mesh, material);
    Build();
    BatchMeshMaterial& group = schedule.GetMeshMaterial(0);
    // The see-through copy does not exist until something is drawn with it.
    EXPECT_EQ(group.TransparentMaterial(), nullptr);

    // No flag was set and no job has run: these calls draw straight from the stored matrix.
    group.DrawOneMesh(1); // whatever its flag
    group.DrawOneMeshInTransparent(2);
    group.DrawOneMeshInTransparent(0);
    ASSERT_EQ(Pending().size(), 3u);
    for (const engine::DrawCall& draw : Pending()) {
        EXPECT_EQ(draw.kind, DrawKind::Single);
        EXPECT_EQ(draw.cameraId, main->GetInstanceID());
    }
    EXPECT_EQ(Pending()[0].material->instanceId, material->GetInstanceID());
    EXPECT_TRUE(Pending()[0].receiveShadows);
    EXPECT_EQ(engine::DrawRecorder::Current().Matrices(Pending()[1])[0].MultiplyPoint3x4(Vector3()), Vector3(2, 0, 0));

    // One copy per group, made on first use, with the see-through settings; the shared material is untouched.
    const engine::MaterialSnapshot& seeThrough = *Pending()[1].material;
    EXPECT_EQ(Pending()[2].material->instanceId, seeThrough.instanceId);
    EXPECT_NE(seeThrough.instanceId, material->GetInstanceID());
    EXPECT_FALSE(Pending()[1].receiveShadows);
    EXPECT_EQ(seeThrough.GetFloat("_Surface"), 1.0f);
    EXPECT_EQ(seeThrough.GetTag("RenderType"), "Transparent");
    EXPECT_EQ(seeThrough.GetInt("_SrcBlend"), 5);
    EXPECT_EQ(seeThrough.GetInt("_DstBlend"), 10);
    EXPECT_EQ(seeThrough.GetInt("_ZWrite"), 0);
    // The copy keeps the red, green and blue of the source colour and changes alpha from 1 to 0.1.
    EXPECT_EQ(seeThrough.GetColor("_BaseColor"), engine::Color(0.2f, 0.4f, 0.6f, 0.1f));
    EXPECT_EQ(seeThrough.renderQueue, 3000);
    EXPECT_FALSE(seeThrough.enableInstancing);
    EXPECT_EQ(seeThrough.GetFloat("_Smoothness"), 0.7f);
    EXPECT_EQ(seeThrough.shaderName, "Standard/Lit");
    EXPECT_EQ(material->GetRenderQueue(), 2000);
    EXPECT_TRUE(material->GetEnableInstancing());

    EXPECT_THROW(group.DrawOneMesh(3), Corvane::IndexOutOfRangeException);
    // Without a main camera there is no camera for a single draw.
    engine::DrawRecorder::Current().Clear();
    main->SetEnabled(false);
    group.DrawOneMesh(0);
    EXPECT_TRUE(Pending().empty());
}

TEST_F(BatchDrawingTest, TheMainThreadNeverTouchesAChunkWhileItsJobRuns)
{
    MakeMainCamera();
    engine::Mesh* mesh = MakeMesh();
    engine::Material* material = MakeMaterial();
    schedule.Prepare();
    // 5000 instances make five chunks, four of 1024 and a last one of 904, so several chunks have
    // work when the main thread steps in.
    ConvertRow(5000, mesh, material);
    Build();
    BatchMeshMaterial& group = schedule.GetMeshMaterial(0);
    for (int frame = 0; frame < 20; ++frame) {
        schedule.Schedule();
        // Each of these waits for the jobs first; ThreadSanitizer checks there is no race either way.
        group.SetVisible(frame, true);
        EXPECT_TRUE(group.GetVisible(frame));
        group.DrawOneMesh(frame);
        schedule.Complete();
    }
    schedule.Schedule();
    schedule.Draw(); // completes first
    std::size_t drawn = 0;
    // The record also holds the 20 single draws made by DrawOneMesh in the loop, so just instanced
    // ones are summed. Flags 0 to 19 are still set, which gives 20.
    for (const engine::DrawCall& draw : Pending())
        drawn += draw.kind == DrawKind::Instanced ? draw.matrixCount : 0;
    EXPECT_EQ(drawn, 20u);
    schedule.Schedule();
    schedule.Dispose(); // completes, then frees
    // A repeated Dispose must do no harm. The group object itself stays usable afterwards, but its
    // chunks are empty, so even index 0 is out of range.
    schedule.Dispose();
    EXPECT_EQ(group.Chunk(0).Length(), 0);
    EXPECT_THROW(group.SetVisible(0, true), std::out_of_range);
}

// Recomputes the hash independently as 32-bit FNV-1a over the text of both identifiers joined by
// an underscore: each byte is XORed in first, then multiplied.
TEST(ComputeHashTest, HashesTheTextOfBothIdentifiers)
{
    engine::Mesh mesh;
    engine::Material material;
    const std::string text = fmt::format("{0}_{1}", mesh.GetInstanceID(), material.GetInstanceID());
    // Unsigned, so the multiplication wraps modulo 2^32 as the hash needs; signed overflow would
    // be undefined. The result is converted to signed just for the comparison.
    std::uint32_t expected = 2166136261u;
    for (const char c : text)
        expected = (expected ^ static_cast<std::uint8_t>(c)) * 16777619u;
    EXPECT_EQ(DrawJobSchedule::ComputeHash(mesh, material), static_cast<std::int32_t>(expected));
    engine::Material other;
    EXPECT_NE(DrawJobSchedule::ComputeHash(mesh, material), DrawJobSchedule::ComputeHash(mesh, other));
}

} // namespace
