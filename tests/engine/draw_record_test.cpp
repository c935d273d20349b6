// Drawing without pixels: Graphics draws land in the frame's record with a snapshot of their material, cameras show
// the draws meant for them, instanced draws are capped per call, and cameras and renderers have their geometry.
#include "tests/support/log_capture.h"

#include "engine/assets/material.h"
#include "engine/assets/mesh.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/draw_record.h"
#include "engine/render/graphics.h"
#include "engine/render/mesh_renderer.h"
#include "engine/screen.h"
#include "engine/time.h"
#include "engine/transform.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::Bounds;
using engine::Camera;
using engine::DrawKind;
using engine::DrawRecorder;
using engine::GameObject;
using engine::Graphics;
using engine::Matrix4x4;
using engine::ShadowCastingMode;
using engine::Vector3;
using CorvaneTest::FRAME;

// Runs draws and cameras without a renderer and checks what gets recorded. Draw tests queue work
// through the static Graphics calls, then either step the engine and read the finished frame from
// DrawRecorder::Last, or look at the frame still being filled through DrawRecorder::Current. A
// draw has to be queued before the step that closes its frame. The fixture gives each draw test a
// fresh mesh, material and log capture, while the geometry tests build their own objects and query
// cameras and renderers directly.
class DrawRecordTest : public ::testing::Test {
protected:
    DrawRecordTest()
    {
        // Makes 1 the last valid submesh index, used by the single draw, and 2 the first invalid
        // one, used by the refusal test.
        mesh.SetSubMeshCount(2);
        material.SetName("Rock");
        // Instanced draws are refused for a material without this flag, as the "no instancing"
        // case checks.
        material.SetEnableInstancing(true);
    }

    // Depth decides the order of cameras, lower first, whatever order they are created in.
    Camera* MakeCamera(const char* name, float depth)
    {
        auto* camera = GameObject::Create(name)->AddComponent<Camera>();
        camera->SetDepth(depth);
        return camera;
    }

    // A pure shift along x, so a matrix read back from the record shows by its x alone which draw
    // or instance it belongs to.
    static Matrix4x4 At(float x) { return Matrix4x4::TRS(Vector3(x, 0, 0), engine::Quaternion(), Vector3::One()); }

    engine::Mesh mesh;
    engine::Material material;
    CorvaneTest::LogCapture log;
};

TEST_F(DrawRecordTest, CamerasShowTheDrawsMeantForThemOrForEveryCamera)
{
    Camera* main = MakeCamera("Main", 0);
    Camera* side = MakeCamera("Side", 1);
    // Clears bit 5 and leaves the other bits set, so this camera still sees layer 0 but not layer
    // 5.
    side->SetCullingMask(~(1 << 5));
    // Layer 0, for the main camera only, submesh 1, with shadows off both ways; the instanced
    // draws below differ in each of these but the layer.
    Graphics::DrawMesh(&mesh, At(1), &material, 0, main, 1, nullptr, ShadowCastingMode::Off, false);
    const std::vector<Matrix4x4> many{At(2), At(3)};
    // The two instanced draws differ only in their last argument, the layer: 0 here and 5 in the
    // next.
    Graphics::DrawMeshInstanced(&mesh, 0, &material, many, nullptr, ShadowCastingMode::On, true, 0);
    Graphics::DrawMeshInstanced(&mesh, 0, &material, many, nullptr, ShadowCastingMode::On, true, 5);
    engine::Engine::Step(FRAME);

    const engine::FrameRecord& record = DrawRecorder::Last();
    // Asserted rather than expected, because the lines below index into the list.
    ASSERT_EQ(record.draws.size(), 3u);
    EXPECT_EQ(record.frame, engine::Time::GetFrameCount());
    const engine::DrawCall& single = record.draws[0];
    EXPECT_EQ(single.kind, DrawKind::Single);
    EXPECT_EQ(single.cameraId, main->GetInstanceID());
    EXPECT_EQ(single.subMeshIndex, 1);
    EXPECT_EQ(single.shadowCasting, ShadowCastingMode::Off);
    EXPECT_FALSE(single.receiveShadows);
    EXPECT_EQ(record.Matrices(single)[0], At(1));
    EXPECT_EQ(record.draws[1].kind, DrawKind::Instanced);
    // An id of 0 means the draw is not tied to one camera.
    EXPECT_EQ(record.draws[1].cameraId, 0);
    ASSERT_EQ(record.Matrices(record.draws[1]).size(), 2u);
    EXPECT_EQ(record.Matrices(record.draws[1])[1], At(3));
    // A single draw counts as one instance: 1 + 2 + 2 = 5.
    EXPECT_EQ(record.CountInstances(), 5u);

    // Cameras render by depth; the side camera does not see layer 5 nor the draw for the main camera only.
    ASSERT_EQ(record.cameras.size(), 2u);
    EXPECT_EQ(record.cameras[0].cameraName, "Main");
    // ShownDraws gives indexes into record.draws. The side camera loses 0 to the camera filter and
    // 2 to its culling mask, which leaves 1.
    EXPECT_EQ(record.ForCamera(main)->ShownDraws(), (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(record.ForCamera(side)->ShownDraws(), (std::vector<std::size_t>{1}));

    // The next frame starts empty.
    engine::Engine::Step(FRAME);
    EXPECT_TRUE(DrawRecorder::Last().draws.empty());
}

// Both draws use the same material object, changed in between. The snapshot has to be taken at the
// draw call: taken at the step, both draws would read 1 and "Transparent".
TEST_F(DrawRecordTest, TheRecordKeepsTheMaterialAsItWasWhenDrawn)
{
    material.SetFloat("_Surface", 0);
    Graphics::DrawMesh(&mesh, At(0), &material, 0, nullptr, 0, nullptr, ShadowCastingMode::On, true);
    material.SetFloat("_Surface", 1);
    material.SetOverrideTag("RenderType", "Transparent");
    Graphics::DrawMesh(&mesh, At(0), &material, 0, nullptr, 0, nullptr, ShadowCastingMode::On, true);
    engine::Engine::Step(FRAME);

    const engine::FrameRecord& record = DrawRecorder::Last();
    ASSERT_EQ(record.draws.size(), 2u);
    EXPECT_EQ(record.draws[0].material->GetFloat("_Surface"), 0.0f);
    EXPECT_EQ(record.draws[0].material->GetTag("RenderType"), "");
    EXPECT_EQ(record.draws[1].material->GetFloat("_Surface"), 1.0f);
    EXPECT_EQ(record.draws[1].material->GetTag("RenderType"), "Transparent");
    // The snapshot keeps the live material's id, so a recorded draw can be traced back to it.
    EXPECT_EQ(record.draws[1].material->instanceId, material.GetInstanceID());
    EXPECT_EQ(record.draws[1].material->name, "Rock");
    // An unchanged material hands out the same snapshot.
    EXPECT_EQ(material.Snapshot(), material.Snapshot());
}

TEST_F(DrawRecordTest, RefusedDrawsSayWhyAndDrawNothing)
{
    // Exactly at the cap, which is still allowed; the next list is one matrix over it.
    const std::vector<Matrix4x4> most(Graphics::MAX_INSTANCES_PER_DRAW, At(0));
    const std::vector<Matrix4x4> tooMany(Graphics::MAX_INSTANCES_PER_DRAW + 1, At(0));
    engine::Material noInstancing;
    // DrawMesh's outcome is not used here, so the single-draw cases return false themselves and
    // rest on the log and the empty record.
    struct Case {
        const char* name;
        std::function<bool()> draw;
    };
    // Each case breaks one rule and keeps the other arguments valid, so the error can have only
    // that cause. For example, "no such submesh" asks for index 2 of a mesh with two.
    const std::vector<Case> refused = {
        {"over the cap", [&] { return Graphics::DrawMeshInstanced(&mesh, 0, &material, tooMany, nullptr, ShadowCastingMode::On, true, 0); }},
        {"no instancing", [&] { return Graphics::DrawMeshInstanced(&mesh, 0, &noInstancing, most, nullptr, ShadowCastingMode::On, true, 0); }},
        {"no such submesh", [&] { return Graphics::DrawMeshInstanced(&mesh, 2, &material, most, nullptr, ShadowCastingMode::On, true, 0); }},
        {"no mesh", [&] { return Graphics::DrawMeshInstanced(nullptr, 0, &material, most, nullptr, ShadowCastingMode::On, true, 0); }},
        {"single without material", [&] { Graphics::DrawMesh(&mesh, At(0), nullptr, 0, nullptr, 0, nullptr, ShadowCastingMode::On, true); return false; }},
        {"single, negative submesh", [&] { Graphics::DrawMesh(&mesh, At(0), &material, 0, nullptr, -1, nullptr, ShadowCastingMode::On, true); return false; }},
    };
    for (const Case& c : refused) {
        // Cleared for each case, so the count of exactly one error belongs to this draw alone.
        log.Clear();
        EXPECT_FALSE(c.draw()) << c.name;
        EXPECT_EQ(log.Count(engine::LogType::Error), 1) << c.name;
        EXPECT_TRUE(DrawRecorder::Current().draws.empty()) << c.name;
    }
    // An empty list is a success that records no draw, unlike the refusals above.
    EXPECT_TRUE(Graphics::DrawMeshInstanced(&mesh, 0, &material, {}, nullptr, ShadowCastingMode::On, true, 0));
    EXPECT_TRUE(DrawRecorder::Current().draws.empty());
    EXPECT_TRUE(Graphics::DrawMeshInstanced(&mesh, 0, &material, most, nullptr, ShadowCastingMode::On, true, 0));
    ASSERT_EQ(DrawRecorder::Current().draws.size(), 1u);
    EXPECT_EQ(DrawRecorder::Current().draws[0].matrixCount, static_cast<std::size_t>(Graphics::MAX_INSTANCES_PER_DRAW));
}

// The cameras are created in the opposite order to their depths, so choosing by creation order
// would give the wrong main camera. With both marked, depth -1 wins over 5.
TEST_F(DrawRecordTest, TheMainCameraIsTheFirstLiveOneMarkedMainAndDisabledCamerasRenderNothing)
{
    Camera* late = MakeCamera("Late", 5);
    Camera* early = MakeCamera("Early", -1);
    EXPECT_EQ(Camera::Main(), nullptr);
    late->SetMarkedMain(true);
    EXPECT_EQ(Camera::Main(), late);
    early->SetMarkedMain(true);
    EXPECT_EQ(Camera::Main(), early);
    // Disabling takes the camera out of both the main-camera choice and AllCameras, so the other
    // marked camera takes over.
    early->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), late);
    EXPECT_EQ(Camera::AllCameras(), std::vector<Camera*>{late});
    // No step runs before the next check: a destroyed camera stops counting at once, even though
    // its teardown waits for the end of a frame.
    engine::Object::Destroy(late->GetGameObject());
    EXPECT_EQ(Camera::Main(), nullptr);
    engine::Engine::Step(FRAME);
    EXPECT_TRUE(DrawRecorder::Last().cameras.empty());
}

TEST(CameraGeometryTest, TheViewVolumeHoldsWhatTheCameraSees)
{
    // Gives an aspect of 2, on which the sideways limits in the cases depend.
    engine::Screen::SetResolution(200, 100);
    auto* camera = GameObject::Create("Eye")->AddComponent<Camera>();
    // Puts the plane z = 0 ten units in front of the camera, which looks along +z.
    camera->GetTransform()->SetPosition(Vector3(0, 0, -10));
    struct Case {
        bool orthographic;
        Vector3 center;
        bool seen;
    };
    // A box counts as seen when any part reaches into the volume. At x = 13 its near edge is 12.5,
    // while the view at its far side, 10.5 away, reaches only tan(30°) * 2 * 10.5 ≈ 12.1, so it is
    // out.
    const std::vector<Case> cases = {
        {false, Vector3(0, 0, 0), true},      // straight ahead
        {false, Vector3(0, 0, -20), false},   // behind
        {false, Vector3(0, 0, 2000), false},  // beyond the far plane
        {false, Vector3(11, 0, 0), true},     // tan(30°) * 2 (aspect) * 10 ≈ 11.5 to the side
        {false, Vector3(13, 0, 0), false},
        {false, Vector3(0, 7, 0), false},     // tan(30°) * 10.5 ≈ 6.1 up at the box's far side
        {true, Vector3(9.5f, 0, 0), true},    // orthographic: 5 * 2 = 10 to the side
        {true, Vector3(11, 0, 0), false},
        {true, Vector3(0, -5.4f, 0), true},   // a unit box reaches 0.5 towards the view
        {true, Vector3(0, -5.6f, 0), false},
    };
    for (const Case& c : cases) {
        camera->SetOrthographic(c.orthographic);
        // The second argument is the full size, so the box reaches 0.5 from its center each way.
        const Bounds box(c.center, Vector3(1, 1, 1));
        EXPECT_EQ(engine::TestPlanesAABB(camera->CalculateFrustumPlanes(), box), c.seen)
            << (c.orthographic ? "orthographic " : "perspective ") << c.center.x << ", " << c.center.y << ", "
            << c.center.z;
    }
}

TEST(CameraGeometryTest, AMeshRendererCoversItsMeshPlacedByTheTransform)
{
    engine::Mesh mesh;
    // Scaled by 2, the size 2, 2, 4 becomes 4, 4, 8, and the quarter turn swaps x and z to give 8,
    // 4, 4. The center rises from 1 to 2, and the position adds 10 in x.
    mesh.SetBounds(Bounds(Vector3(0, 1, 0), Vector3(2, 2, 4)));
    GameObject* object = GameObject::Create("Wall");
    object->GetTransform()->SetPosition(Vector3(10, 0, 0));
    object->GetTransform()->SetLocalEulerAngles(Vector3(0, 90, 0));
    object->GetTransform()->SetLocalScale(Vector3(2, 2, 2));
    auto* renderer = object->AddComponent<engine::MeshRenderer>();
    EXPECT_EQ(renderer->GetBounds().center, Vector3(10, 0, 0)); // no filter yet: a point at its position
    // Added after the renderer and after its first bounds query, so the renderer has to pick up a
    // mesh that arrives late.
    object->AddComponent<engine::MeshFilter>()->SetSharedMesh(&mesh);
    const Bounds bounds = renderer->GetBounds();
    // Compared with a tolerance because the rotation brings in rounding.
    EXPECT_NEAR(bounds.center.x, 10.0f, 1e-4f);
    EXPECT_NEAR(bounds.center.y, 2.0f, 1e-4f);
    // Turned a quarter about y, the 4-deep box is 8 wide after scaling; it was 2 wide, now 4 deep.
    EXPECT_NEAR(bounds.Size().x, 8.0f, 1e-4f);
    EXPECT_NEAR(bounds.Size().z, 4.0f, 1e-4f);
    EXPECT_NEAR(bounds.Size().y, 4.0f, 1e-4f);
}

} // namespace
