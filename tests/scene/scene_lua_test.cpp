// Scene loading and drawing as the Lua program uses them: load a scene, find its arrangement, move the cull volume,
// read what was drawn.
#include "tests/lua/lua_test_support.h"

#include "scene/scene_component_types.h"
#include "scene/scene_load_manager.h"

#include "core/game_system_setting.h"

#include "engine/engine.h"
#include "engine/pipeline/configurable_pipeline_asset.h"
#include "engine/render/draw_record.h"
#include "engine/render/render_pipeline_asset.h"

#include <gtest/gtest.h>

#include <string>

using namespace CorvaneTest;

namespace {

// Drives scene loading, culling and drawing from Lua scripts against a small world written to the
// shipped data folder. SetUp writes the settings, assets and scene first, then starts the Lua host
// and registers the component types and services the scripts reach. Scripts leave results in Lua
// globals, which outlive a chunk, so later chunks and the C++ checks can read them. Frames
// advances the engine so that pending loads complete and draws are recorded. The checks then read
// those globals, the draw recorder, the log and the pipeline.
class SceneLuaTest : public LuaAssetHostTest {
protected:
    void SetUp() override
    {
        // The section follows the scene's reported name, Garden, not its file name. Its values, 3
        // and 40, differ from the pipeline's starting values, so a test can tell whether they were
        // applied.
        folders.shipped.Write("Config/SystemSetting.ini",
                              "[GAME]\nSettingVersion=1\n[SCENE.Garden.SHADOW.CASCADE]\nCascadeCount=3\nShadowDistance=40\n");
        folders.shipped.Write("Assets/Meshes/Box.mesh", R"({"bounds": {"center": [0, 0, 0], "size": [1, 1, 1]}})");
        folders.shipped.Write("Assets/Materials/Box.mat", R"({"shader": "Standard/Lit", "enableInstancing": true})");
        std::string boxes;
        // Lays the boxes out on an 8 by 8 grid, 10 apart: box 0 is at (0, 0, 0), box 9 at (10, 0,
        // 10) and box 63 at (70, 0, 70). With unit-sized boxes, that leaves gaps of 9, wide enough
        // for a small volume to show just one.
        for (int i = 0; i < 64; ++i) {
            // The first box is a wall: on layer 8, with a collider.
            const std::string wall = i == 0 ? R"("layer": 8, )" : "";
            const std::string collider = i == 0 ? R"({"type": "BoxCollider"}, )" : "";
            // The separator goes before each box except the first, which keeps the joined text a
            // valid JSON array.
            boxes += (i ? ",\n" : "") + std::string(R"({"name": "Box", )") + wall + R"("transform": {"position": [)"
                + std::to_string(i % 8 * 10) + ", 0, " + std::to_string(i / 8 * 10)
                + R"(]}, "components": [)" + collider
                + R"({"type": "MeshFilter", "fields": {"sharedMesh": {"key": "Assets/Meshes/Box.mesh"}}},
                     {"type": "MeshRenderer", "fields": {"sharedMaterials": [{"key": "Assets/Materials/Box.mat"}]}}]})";
        }
        // The arrangement finds its structure and cull volume through the ids 5 and 3, so these
        // must match the ref values below. The boxes hang under the object that carries the
        // quadtree, which is how all 64 become its renderers.
        folders.shipped.Write("Assets/Scenes/garden.scene", R"({"name": "Garden", "roots": [
            {"name": "Camera", "components": [{"type": "Camera", "fields": {"main": true}}]},
            {"name": "Cull", "components": [{"type": "CullMethod_FixedBound", "id": 3, "fields": {"cullSize": [4, 4, 4]}}]},
            {"name": "Static", "components": [{"type": "QuadtreeSpatial", "id": 5}], "children": [)" + boxes + R"(]},
            {"name": "Arrangement", "components": [{"type": "SceneArrangement",
                "fields": {"spatial": {"ref": 5}, "cullMethod": {"ref": 3}}}]}]})");
        LuaAssetHostTest::SetUp();
        // The scene file names its components by type string, so the types must be registered
        // before a test loads it.
        Corvane::SceneManagement::RegisterSceneComponentTypes();
        using Corvane::Common::HostServiceManager;
        HostServiceManager::Register(std::make_shared<Corvane::GameSystemSetting>());
        HostServiceManager::Register(std::make_shared<Corvane::SceneManagement::SceneLoadManager>());
        engine::QualitySettings::SetRenderPipeline(&pipeline);
    }

    static void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            engine::Engine::Step(FRAME);
    }

    // Quality settings get this object's address, so shadow values applied by a load can be read
    // straight from here.
    engine::ConfigurablePipelineAsset pipeline;
};

TEST_F(SceneLuaTest, TheGameLoadsASceneMovesTheVolumeAndReadsWhatWasDrawn)
{
    // The loop keeps the first arrangement it finds among the roots, here the fourth. One index
    // past the last root gives nil, as does asking the camera's object for an arrangement. The
    // transform is assigned outside pcall because writing it must work, while reading it back is
    // expected to raise an error.
    Lua().DoString(R"(
        local loads = Corvane.SceneManagement.SceneLoadManager.Get()
        slot = loads.ServiceType
        local scene = loads:LoadScene("Assets/Scenes/garden.scene", true):GetScene()
        sceneName = scene.name
        for i = 0, scene.rootCount - 1 do
            arrangement = arrangement or scene:GetRootGameObject(i):GetComponent("SceneArrangement")
        end
        missing = scene:GetRootGameObject(scene.rootCount) == nil and scene:GetRootGameObject(0):GetComponent("SceneArrangement") == nil
        player = Engine.GameObject.Create("Player")
        arrangement.CullMode.AttachTransform = player.transform
        canRead = pcall(function() return arrangement.CullMode.AttachTransform end)
    )", "load");
    EXPECT_EQ(Lua().Get<lua_Integer>("slot"), 4);
    EXPECT_EQ(Lua().Get<std::string>("sceneName"), "Garden");
    EXPECT_TRUE(Lua().Get<bool>("missing"));
    EXPECT_FALSE(Lua().Get<bool>("canRead"));
    // A blocking load keeps the shadow settings.
    EXPECT_EQ(pipeline.GetShadowCascadeCount(), 4);

    Frames(2);
    // The volume sits on the player at the origin. Bounds centred at x = 2 with size 1 begin at
    // 1.5 and pass, while those at (50, 0, 50) do not. Only box 0 is in view, and it is expected
    // as one plain draw although its material allows instancing.
    EXPECT_TRUE(Eval<bool>(R"(
        local volume = arrangement.CullMode
        return arrangement.Spatial.RendererCount == 64 and volume.BoundsCenter == Engine.Vector3(0, 0, 0)
            and volume:Cull(Engine.Bounds(Engine.Vector3(2, 0, 0), Engine.Vector3(1, 1, 1)))
            and not volume:Cull(Engine.Bounds(Engine.Vector3(50, 0, 50), Engine.Vector3(1, 1, 1)))
            and Engine.DrawRecord.InstanceCount() == 1 and Engine.DrawRecord.DrawCount() == 1
            and Engine.DrawRecord.InstancedDrawCount() == 0 and Engine.DrawRecord.Frame() == Engine.Time.GetFrameCount()
    )"));
    // Moves only the player, onto box 63 at the far corner. The volume has to follow through its
    // attached transform, and again exactly one box is drawn.
    Lua().DoString("player.transform.position = Engine.Vector3(70, 0, 70)", "move");
    Frames(2);
    EXPECT_TRUE(Eval<bool>("return arrangement.CullMode.BoundsCenter == Engine.Vector3(70, 0, 70)"));
    EXPECT_EQ(Eval<lua_Integer>("return Engine.DrawRecord.InstanceCount()"), 1);
    Lua().DoString("arrangement:AddModifier(nil)", "nil modifier");
    EXPECT_EQ(log.Count(engine::LogType::Error), 1);
}

TEST_F(SceneLuaTest, TheGameMakesTheWallBetweenCameraAndPlayerSeeThrough)
{
    // The sweep runs from z = -5 to z = 5 and so crosses box 0 at the origin. The mask 1 << 8 is
    // 256, matching layer 8, which only that box has. Radius is never set, so the script expects
    // to read 0.
    Lua().DoString(R"(
        local scene = Corvane.SceneManagement.SceneLoadManager.Get():LoadScene("Assets/Scenes/garden.scene", true):GetScene()
        for i = 0, scene.rootCount - 1 do
            arrangement = arrangement or scene:GetRootGameObject(i):GetComponent("SceneArrangement")
        end
        wall = Corvane.SceneManagement.Modifier.SceneWallBlockModifier()
        wall.Point1 = Engine.Vector3(0, 0, -5)
        wall.Point2 = Engine.Vector3(0, 1, -5)
        wall.Direction = Engine.Vector3(0, 0, 1)
        wall.MaxDistance = 10
        wall.LayerMask = 1 << 8
        arrangement:AddModifier(wall)
        settings = wall.Radius == 0 and wall.Point2 == Engine.Vector3(0, 1, -5) and wall.LayerMask == 256
    )", "wall");
    EXPECT_TRUE(Lua().Get<bool>("settings"));
    // The frame of the first hit still draws the wall in the ordinary way with the see-through
    // copy on top. Later frames have only the copy, hence a single draw after three.
    Frames(3);
    const auto& draws = engine::DrawRecorder::Last().draws;
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].kind, engine::DrawKind::Single);
    EXPECT_EQ(draws[0].material->renderQueue, 3000);
    EXPECT_EQ(draws[0].material->GetTag("RenderType"), "Transparent");
    // Called by the game itself, outside the arrangement's late step, it does the same work safely.
    Lua().DoString("wall:Update(arrangement)", "update");
    // No frame has been stepped since the script's call, so its draw is in the current record, not
    // the last one.
    EXPECT_EQ(engine::DrawRecorder::Current().draws.size(), 1u);
}

TEST_F(SceneLuaTest, AnAsynchronousLoadCallsBackThenAppliesTheShadowsEvenWhenTheCallbackFails)
{
    // All requests are made before a frame runs. The first callback stores the name before it
    // fails, which proves it got a loaded scene. The second load has no file, yet its callback
    // still receives an object, whose scene is nil. The third shows that the callback is optional.
    Lua().DoString(R"(
        local loads = Corvane.SceneManagement.SceneLoadManager.Get()
        loads:LoadSceneAsync("Assets/Scenes/garden.scene", true, function(loaded)
            loadedName = loaded:GetScene().name
            assert(false, "the game's callback failed")
        end)
        loads:LoadSceneAsync("Assets/Scenes/none.scene", true, function(loaded) failedScene = loaded:GetScene() end)
        loads:LoadSceneAsync("Assets/Scenes/garden.scene", true)
        loads:UnloadScene("Assets/Scenes/garden.scene")
    )", "async");
    // Warnings are logged at the time of the request, so all four are present, in call order,
    // before any frame.
    EXPECT_EQ(log.Messages(engine::LogType::Warning),
              (std::vector<std::string>{"Start async load scene Assets/Scenes/garden.scene.",
                                        "Start async load scene Assets/Scenes/none.scene.",
                                        "Start async load scene Assets/Scenes/garden.scene.",
                                        "Start unload scene Assets/Scenes/garden.scene."}));
    Frames(1);
    EXPECT_EQ(Lua().Get<std::string>("loadedName"), "Garden");
    EXPECT_TRUE(Eval<bool>("return failedScene == nil"));
    // Only the failing callback counts as an exception; the missing scene adds none.
    EXPECT_EQ(log.Count(engine::LogType::Exception), 1);
    EXPECT_EQ(pipeline.GetShadowCascadeCount(), 3);
    EXPECT_EQ(pipeline.GetShadowDistance(), 40.0f);
}

} // namespace
