// Profiler counters and recorders: what the cameras showed, the stand-in's byte accounting of textures and meshes,
// and recorders sampling once a frame after the frame is drawn.
#include "tests/support/game_folder.h"
#include "tests/support/log_capture.h"

#include "engine/assets/material.h"
#include "engine/assets/mesh.h"
#include "engine/assets/texture.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/profiling/profiler_recorder.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/render_texture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace {

using engine::Profiler;
using engine::ProfilerCategory;
using engine::ProfilerRecorder;
using CorvaneTest::FRAME;

// An unknown counter marks the calling test failed without stopping it. The -1 keeps the return
// valid, since reading an empty optional directly would be undefined.
std::int64_t Counter(ProfilerCategory category, const char* name)
{
    const std::optional<std::int64_t> value = Profiler::ReadCounter(category, name);
    EXPECT_TRUE(value.has_value()) << name;
    return value.value_or(-1);
}

engine::Matrix4x4 At(float x)
{
    return engine::Matrix4x4::TRS(engine::Vector3(x, 0, 0), engine::Quaternion(), engine::Vector3::One());
}

// The draw calls come before Step and the counters are read after it, so each expectation
// describes the frame that has just been stepped.
TEST(ProfilerCounters, RenderCountersCountWhatEachCameraShowed)
{
    engine::Mesh mesh;
    // The expected figures below depend on these two sizes: each shown instance adds 10 triangles
    // and 8 vertices.
    mesh.SetTriangleCount(10);
    mesh.SetVertexCount(8);
    engine::Material material;
    material.SetEnableInstancing(true);
    auto* main = engine::GameObject::Create("Main")->AddComponent<engine::Camera>();
    auto* side = engine::GameObject::Create("Side")->AddComponent<engine::Camera>();
    // Clears bit 5 and leaves the other bits set, so this camera misses layer 5 and sees the rest.
    side->SetCullingMask(~(1 << 5));
    const std::vector<engine::Matrix4x4> pair{At(1), At(2)};

    // The drawing step is a plain function pointer, so the lambdas in the table may not capture.
    // The mesh, material, camera and matrices therefore arrive as arguments.
    struct Frame {
        const char* name;
        void (*draw)(engine::Mesh&, engine::Material&, engine::Camera*, const std::vector<engine::Matrix4x4>&);
        std::int64_t batches;
        std::int64_t triangles;
    };
    // In the second row the main camera shows three draws and the side camera one, which makes 4
    // batches; an instanced pair is one batch. Triangles count per instance: 1 + 2 + 2 = 5 for
    // main and 2 for side, so 50 + 20 = 70.
    const Frame frames[] = {
        {"nothing drawn", [](engine::Mesh&, engine::Material&, engine::Camera*, const auto&) {}, 0, 0},
        // One draw for the main camera only, one pair for both, one pair on a layer the side camera does not see.
        {"three draws",
         [](engine::Mesh& m, engine::Material& mat, engine::Camera* cam, const auto& matrices) {
             // Passing the camera limits this draw to main. The two instanced draws name no camera
             // and are sorted out by layer alone.
             engine::Graphics::DrawMesh(&m, At(0), &mat, 0, cam, 0, nullptr, engine::ShadowCastingMode::On, true);
             engine::Graphics::DrawMeshInstanced(&m, 0, &mat, matrices, nullptr, engine::ShadowCastingMode::On, true,
                                                 0);
             // The last argument is the layer. Layer 5 is the one cut from the side camera's mask,
             // so this pair counts once rather than twice.
             engine::Graphics::DrawMeshInstanced(&m, 0, &mat, matrices, nullptr, engine::ShadowCastingMode::On, true,
                                                 5);
         },
         3 + 1, (1 + 2 + 2) * 10 + 2 * 10},
    };
    for (const Frame& frame : frames) {
        SCOPED_TRACE(frame.name);
        frame.draw(mesh, material, main, pair);
        engine::Engine::Step(FRAME);
        EXPECT_EQ(Counter(ProfilerCategory::Render, "Total Batches Count"), frame.batches);
        EXPECT_EQ(Counter(ProfilerCategory::Render, "Triangles Count"), frame.triangles);
        // Dividing by 10 gives back the number of shown instances, without remainder. For the
        // second row that is 70 / 10 * 8 = 56 vertices.
        EXPECT_EQ(Counter(ProfilerCategory::Render, "Vertices Count"), frame.triangles / 10 * 8);
    }

    // Without a camera nothing is shown, whatever was drawn.
    engine::Object::Destroy(main->GetGameObject());
    // Both cameras must go before the step. The next draw names no camera, so its zero comes from
    // there being no viewer and not from a missing target.
    engine::Object::Destroy(side->GetGameObject());
    engine::Graphics::DrawMesh(&mesh, At(0), &material, 0, nullptr, 0, nullptr, engine::ShadowCastingMode::On, true);
    engine::Engine::Step(FRAME);
    EXPECT_EQ(Counter(ProfilerCategory::Render, "Total Batches Count"), 0);
}

// Expectations are taken as differences from these starting totals, so textures or meshes that are
// already alive do not disturb them.
TEST(ProfilerCounters, MemoryCountersFollowLiveTexturesAndMeshes)
{
    const std::int64_t textures = engine::Texture::LiveBytes();
    const std::int64_t meshes = engine::Mesh::LiveBytes();
    {
        // The inner scope ends the lives of the textures and the mesh before the closing checks.
        // Its first total is 128 + 32 + 64 = 224 texels at 4 bytes, or 896; the render target's
        // third argument adds nothing.
        engine::Texture2D flat(16, 8);
        const engine::Texture3D volume(4, 4, 2);
        const engine::RenderTexture target(8, 8, 24);
        EXPECT_EQ(engine::Texture::LiveBytes() - textures, (16 * 8 + 4 * 4 * 2 + 8 * 8) * 4);

        // A decoded image replaces the size.
        const std::string png = CorvaneTest::PngBytes(2, 2, engine::Color32(1, 2, 3, 4));
        // The span only views the bytes of png, so that string has to outlive the call. A failed
        // decode stops the test here, because the next sum needs the new 2 by 2 size: 4 + 32 + 64
        // = 100 texels, 400 bytes.
        ASSERT_TRUE(flat.LoadImage(std::span(reinterpret_cast<const std::uint8_t*>(png.data()), png.size())));
        EXPECT_EQ(Counter(ProfilerCategory::Memory, "Texture Memory") - textures, (2 * 2 + 4 * 4 * 2 + 8 * 8) * 4);

        engine::Mesh mesh;
        mesh.SetVertexCount(10);
        mesh.SetTriangleCount(4);
        // A vertex counts 32 bytes and a triangle 12, so the mesh adds 320 + 48 = 368.
        EXPECT_EQ(Counter(ProfilerCategory::Memory, "Mesh Memory") - meshes, 10 * 32 + 4 * 12);

        Profiler::SetGcUsedMemory(5000);
        EXPECT_EQ(Counter(ProfilerCategory::Memory, "GC Used Memory"), 5000);
        // The reserved total is absolute, so it is compared with the full live sums and not with
        // the differences used above.
        EXPECT_EQ(Counter(ProfilerCategory::Memory, "Total Reserved Memory"),
                  engine::Texture::LiveBytes() + engine::Mesh::LiveBytes() + 5000);
    }
    // Gone with them.
    EXPECT_EQ(engine::Texture::LiveBytes(), textures);
    EXPECT_EQ(engine::Mesh::LiveBytes(), meshes);
    // Names are looked up within their category. A known name under the wrong one gives an empty
    // result, not zero, so ReadCounter is called directly instead of the failing helper.
    EXPECT_EQ(Profiler::ReadCounter(ProfilerCategory::Memory, "Triangles Count"), std::nullopt);
    EXPECT_EQ(Profiler::ReadCounter(ProfilerCategory::Render, "Texture Memory"), std::nullopt);
}

// Two recorders follow the same counter with different capacities, so one run of values shows both
// what is kept and what is dropped.
TEST(ProfilerRecorderTest, SamplesOnceAFrameAfterTheFrameIsDrawn)
{
    ProfilerRecorder last = ProfilerRecorder::StartNew(ProfilerCategory::Memory, "GC Allocation In Frame Count");
    ProfilerRecorder three = ProfilerRecorder::StartNew(ProfilerCategory::Memory, "GC Allocation In Frame Count", 3);
    ASSERT_TRUE(last.Valid());
    EXPECT_EQ(last.Capacity(), 1);
    EXPECT_EQ(last.Count(), 0);
    // With no sample taken yet the last value reads 0, so Count is what tells an empty recorder
    // from a recorded zero.
    EXPECT_EQ(last.LastValue(), 0);

    for (std::int64_t value = 1; value <= 4; ++value) {
        // The value is set before the step that samples it. The four steps record 100, 200, 300
        // and 400.
        Profiler::SetGcAllocationInFrame(value * 100);
        engine::Engine::Step(FRAME);
    }
    EXPECT_EQ(last.Count(), 1);
    EXPECT_EQ(last.LastValue(), 400);
    ASSERT_EQ(three.Count(), 3);
    // Index 0 is the oldest sample kept. Three places hold 200, 300 and 400, the first value
    // having been pushed out, and an index past the end reads 0.
    EXPECT_EQ(three.GetSample(0), 200);
    EXPECT_EQ(three.GetSample(2), 400);
    EXPECT_EQ(three.GetSample(3), 0);

    last.Dispose();
    // A second Dispose is allowed. Afterwards the last value reads 0 again, although 400 had been
    // recorded.
    last.Dispose();
    EXPECT_FALSE(last.Valid());
    EXPECT_EQ(last.LastValue(), 0);
    // Moving one in disposes the one it replaces.
    three = ProfilerRecorder::StartNew(ProfilerCategory::Render, "Vertices Count");
    // The new recorder starts empty; the three samples of the old one do not carry over.
    EXPECT_EQ(three.Count(), 0);
    engine::Engine::Step(FRAME);
    EXPECT_EQ(three.Count(), 1);

    // A name that the category does not know gives a recorder that is not valid, rather than a
    // failure at the start.
    EXPECT_FALSE(ProfilerRecorder::StartNew(ProfilerCategory::Render, "Frame Time").Valid());
    // A requested capacity of 0 is raised to 1.
    EXPECT_EQ(ProfilerRecorder::StartNew(ProfilerCategory::Render, "Vertices Count", 0).Capacity(), 1);
}

} // namespace
