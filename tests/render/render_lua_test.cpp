// The render features as the Lua program uses them: switch a camera's renderer, switch and override volume
// components by name, tune the blur of a renderer loaded as an asset.
#include "tests/lua/lua_test_support.h"

#include "render/box_blur_renderer.h"
#include "render/render_feature_service.h"
#include "render/render_feature_types.h"

#include "engine/engine.h"
#include "engine/pipeline/camera_pipeline_data.h"
#include "engine/pipeline/configurable_pipeline_asset.h"
#include "engine/pipeline/volume.h"
#include "engine/pipeline/volume_components.h"
#include "engine/render/render_pipeline_asset.h"
#include "engine/screen.h"

#include <gtest/gtest.h>

using namespace CorvaneTest;

namespace {

// Set-up writes two assets, starts the Lua host, registers the feature types and the service, and
// builds a main camera and an empty volume. The tests then run Lua chunks against these objects
// and check the outcome from C++, through Lua globals, the components themselves or the recorded
// frame.
class RenderLuaTest : public LuaAssetHostTest {
protected:
    void SetUp() override
    {
        // Both documents are written before the base class sets up, so the files are in place when
        // the asset host starts. The iteration count of 2 is chosen to differ from what the Lua
        // code sets later.
        folders.shipped.Write("Assets/Res/Settings/Renderer.asset", R"({"type": "RendererData", "features": [
            {"type": "BoxBlurRenderer", "name": "BoxBlur", "settings": {"Iteration": 2}}]})");
        folders.shipped.Write("Assets/Res/Settings/Look.asset", R"({"type": "VolumeProfile", "components": [
            {"type": "Bloom", "intensity": {"overrideState": false, "value": 0.5}}, {"type": "Vignette"}]})");
        LuaAssetHostTest::SetUp();
        // The renderer document names its feature by type, so the type has to be registered before
        // a test loads that asset.
        Corvane::Render::RegisterRenderFeatureTypes();
        Corvane::Common::HostServiceManager::Register(std::make_shared<Corvane::Render::RenderFeatureService>());
        engine::QualitySettings::SetRenderPipeline(&pipeline);
        engine::GameObject* eye = engine::GameObject::Create("Eye");
        camera = eye->AddComponent<engine::Camera>();
        // The mark makes this the camera that Lua reaches as Engine.Camera.main.
        camera->SetMarkedMain(true);
        // The blur skips an ordinary screen camera with post-processing off, so without this the
        // second test would find no blit.
        eye->AddComponent<engine::CameraPipelineData>()->SetRenderPostProcessing(true);
        volume = engine::GameObject::Create("Look")->AddComponent<engine::Volume>();
    }

    engine::ConfigurablePipelineAsset pipeline;
    engine::Camera* camera = nullptr;
    engine::Volume* volume = nullptr;
};

TEST_F(RenderLuaTest, TheGameSwitchesRenderersAndOverridesVolumeParametersByName)
{
    // "look" and "slot" are globals on purpose: the later chunks and the C++ checks read them,
    // while the locals end with this chunk.
    Lua().DoString(R"(
        local assets = Corvane.Asset.AssetService.Get()
        look = assets:LoadUnknownAsset("Settings/Look.asset")
        local render = Corvane.Render.RenderFeatureService.Get()
        slot = render.ServiceType
        render:SwitchRenderer(Engine.Camera.main, 3)
    )", "switch");
    EXPECT_EQ(Lua().Get<lua_Integer>("slot"), 6);
    // The pipeline has no renderer 3. The index is stored as given, and no frame is drawn in this
    // test that would have to resolve it.
    EXPECT_EQ(camera->GetGameObject()->GetComponent<engine::CameraPipelineData>()->GetRendererIndex(), 3);

    // The volume's shared profile is the loaded asset; Lua changes only the volume's own copy.
    auto* look = Eval<interop::Value>("return look:GetObject()").As<engine::VolumeProfile*>();
    ASSERT_NE(look, nullptr);
    volume->SetSharedProfile(look);
    // The game holds its volume as it found it on a scene object.
    Lua().Set("volume", volume);
    // The last calls are meant to fail or do nothing: an unknown component, a nil volume and a
    // request to the blur. The script must run through them without a Lua error.
    Lua().DoString(R"(
        local render = Corvane.Render.RenderFeatureService.Get()
        render:SetVolumeComponentFloatParam(volume, "Bloom", "intensity", 2)
        render:SetVolumeComponentColorParam(volume, "Bloom", "tint", Engine.Color(0, 1, 0))
        render:SetVolumeComponentBoolParam(volume, "Vignette", "rounded", true)
        render:SetVolumeComponentVector2Param(volume, "Vignette", "center", Engine.Vector2(0.1, 0.2))
        render:SetVolumeComponentIntParam(volume, "Bloom", "maxIterations", 4)
        render:SetVolumeComponentActive(volume, "Vignette", false)
        render:SetVolumeComponentFloatParam(volume, "Fog", "density", 1)
        render:SetVolumeComponentIntParam(nil, "Bloom", "maxIterations", 4)
        render:SetFeatureActive(Engine.Camera.main, "BoxBlur", true)
    )", "volume");
    const auto& components = volume->GetProfile()->GetComponents();
    const auto& bloom = dynamic_cast<const engine::Bloom&>(*components.at(0));
    const auto& vignette = dynamic_cast<const engine::Vignette&>(*components.at(1));
    EXPECT_EQ(bloom.intensity.GetValue(), 2.0f);
    EXPECT_TRUE(bloom.intensity.overrideState);
    // The Lua colour was given three numbers, so its alpha comes out as 1.
    EXPECT_EQ(bloom.tint.GetValue(), engine::Color(0, 1, 0, 1));
    EXPECT_EQ(bloom.maxIterations.GetValue(), 4);
    EXPECT_TRUE(vignette.rounded.GetValue());
    // Lua numbers are doubles and the parameter holds floats, so 0.2 is compared with a tolerance.
    EXPECT_FLOAT_EQ(vignette.center.GetValue().y, 0.2f);
    EXPECT_FALSE(vignette.IsActive());
    // The loaded asset still has the 0.5 of its document, while the volume's copy holds 2.
    EXPECT_EQ(dynamic_cast<const engine::Bloom&>(*look->GetComponents().at(0)).intensity.GetValue(), 0.5f);
    // Exactly two warnings in call order, so none of the valid overrides and not the request to
    // the blur has warned.
    EXPECT_EQ(log.Messages(engine::LogType::Warning),
              (std::vector<std::string>{"Not found postprocess component : Fog", "RenderFeatureService: the volume is nil."}));
    // The asset is given back last, after the C++ checks have finished reading the profile behind
    // it.
    Lua().DoString("look:Dispose()", "dispose");
}

TEST_F(RenderLuaTest, TheGameTunesTheBlurOfARendererItLoaded)
{
    // The values are set through properties on the loaded feature, and Create then rebuilds its
    // pass. "renderer" stays global because the C++ side fetches the object from it and the last
    // chunk disposes it.
    Lua().DoString(R"(
        renderer = Corvane.Asset.AssetService.Get():LoadUnknownAsset("Settings/Renderer.asset")
        blur = renderer:GetObject():FindFeature("BoxBlur")
        before = blur.Iteration
        blur.Iteration = 3
        blur.RTDownScaling = 4
        blur.BlurRadius = 1.5
        blur:Create()
        noOther = renderer:GetObject():FindFeature("Other") == nil and blur.isActive
    )", "blur");
    // The 2 comes from the document and shows that the settings were loaded before Lua changed
    // them.
    EXPECT_EQ(Lua().Get<lua_Integer>("before"), 2);
    EXPECT_TRUE(Lua().Get<bool>("noOther"));
    auto* data = Eval<interop::Value>("return renderer:GetObject()").As<engine::RendererData*>();
    // The fixture's pipeline has no renderer data until now, so the loaded one becomes index 0,
    // which the camera uses.
    pipeline.AddRendererData(data);
    engine::Screen::SetResolution(800, 400);
    engine::Engine::Step(FRAME);
    const engine::CameraFrame* frame = engine::DrawRecorder::Last().ForCamera(camera);
    ASSERT_NE(frame, nullptr);
    const engine::RenderCommand* temporary = frame->FindCommand(engine::RenderCommandKind::GetTemporary);
    ASSERT_NE(temporary, nullptr);
    // A down-scaling of 4 on the 800 wide screen gives 200.
    EXPECT_EQ(temporary->descriptor.width, 200);
    std::size_t steps = 0;
    for (const engine::RenderCommand& command : frame->commands)
        steps += command.kind == engine::RenderCommandKind::Blit && command.materialPass == 0;
    // Three iterations of two steps each. The document's own count of 2 would have given four, so
    // Lua's value is the one in use.
    EXPECT_EQ(steps, 6u);
    Lua().DoString("renderer:Dispose()", "dispose");
}

} // namespace
