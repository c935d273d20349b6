// The render feature service: a camera's renderer switched by index, volume components switched and their
// parameters overridden by type and field name, on the volume's own profile; every failed lookup a warning.
#include "tests/render/render_test_support.h"

#include "render/box_blur_renderer.h"
#include "render/render_feature_service.h"

#include "core/host_service_manager.h"

#include "engine/assets/texture.h"
#include "engine/pipeline/volume.h"
#include "engine/pipeline/volume_components.h"

namespace {

using Corvane::Render::RenderFeatureService;
using engine::LogType;

// The shared profile holds, by index, ColorAdjust 0, Bloom 1, Bloom 2 and Vignette 3, and the
// tests rely on that order. The second Bloom is there to prove that a lookup by type name stops at
// the first match. The service is used directly as a member, except where a test is about the
// service manager.
class RenderFeatureServiceTest : public CorvaneTest::PipelineTest {
protected:
    RenderFeatureServiceTest()
    {
        shared.Add<engine::ColorAdjust>();
        auto* first = shared.Add<engine::Bloom>();
        first->intensity.SetValue(1.0f);
        shared.Add<engine::Bloom>();
        shared.Add<engine::Vignette>();
        engine::GameObject* object = engine::GameObject::Create("Volume");
        volume = object->AddComponent<engine::Volume>();
        volume->SetSharedProfile(&shared);
    }

    // Reads the volume's own profile, not the shared one. A wrong index or type throws instead of
    // returning something unrelated.
    engine::Bloom& FirstBloom() const
    {
        return dynamic_cast<engine::Bloom&>(*volume->GetProfile()->GetComponents().at(1));
    }

    RenderFeatureService service;
    engine::VolumeProfile shared;
    engine::Volume* volume = nullptr;
};

TEST_F(RenderFeatureServiceTest, TheServiceLivesInSlotSix)
{
    // The manager is global state, so the test starts it and shuts it down itself, leaving no
    // registered service behind for later tests.
    Corvane::Common::HostServiceManager::Initialize();
    Corvane::Common::HostServiceManager::Register(std::make_shared<RenderFeatureService>());
    ASSERT_NE(RenderFeatureService::Get(), nullptr);
    EXPECT_EQ(RenderFeatureService::Get()->ServiceType(), 6);
    Corvane::Common::HostServiceManager::Shutdown();
}

TEST_F(RenderFeatureServiceTest, SwitchingTheRendererStoresTheIndexAsGiven)
{
    engine::RendererData second;
    // The fixture's own renderer data has index 0, so this one gets index 1.
    pipeline.AddRendererData(&second);
    engine::Camera* camera = MakeCamera("Main");
    service.SwitchRenderer(camera, 1);
    Step();
    EXPECT_EQ(DataOf(camera).GetRendererIndex(), 1);
    EXPECT_EQ(FrameOf(camera).rendererIndex, 1);
    // Beyond the list it is stored unchanged; the pipeline draws with its default renderer, warning once.
    service.SwitchRenderer(camera, 7);
    // Two frames are drawn with the bad index and one warning is expected, so the warning is not
    // repeated per frame.
    Step();
    Step();
    EXPECT_EQ(DataOf(camera).GetRendererIndex(), 7);
    EXPECT_EQ(FrameOf(camera).rendererIndex, 0);
    EXPECT_EQ(log.Count(LogType::Warning), 1);
    // A camera without the pipeline's data is left alone; nil is a warning.
    auto* bare = engine::GameObject::Create("Bare")->AddComponent<engine::Camera>();
    service.SwitchRenderer(bare, 1);
    EXPECT_EQ(bare->GetGameObject()->GetComponent<engine::CameraPipelineData>(), nullptr);
    service.SwitchRenderer(nullptr, 1);
    service.SetFeatureActive(nullptr, "BoxBlur", true);
    // One warning is left from the index beyond the list. The bare camera adds none and the two
    // calls with a null camera add one each, which makes three.
    EXPECT_EQ(log.Count(LogType::Warning), 3);
}

TEST_F(RenderFeatureServiceTest, TheFirstComponentOfTheTypeNameIsChangedOnTheVolumesOwnProfile)
{
    // An override sets the value and the override flag together; a value without the flag would
    // not count as an override.
    service.SetVolumeComponentFloatParam(volume, "Bloom", "intensity", 3.5f);
    EXPECT_EQ(FirstBloom().intensity.GetValue(), 3.5f);
    EXPECT_TRUE(FirstBloom().intensity.overrideState);
    const auto& components = volume->GetProfile()->GetComponents();
    // The second Bloom has the same type name and must stay as it was.
    EXPECT_FALSE(dynamic_cast<engine::Bloom&>(*components.at(2)).intensity.overrideState);
    // The shared profile asset is untouched: other volumes sharing it see nothing of this.
    EXPECT_EQ(dynamic_cast<engine::Bloom&>(*shared.GetComponents().at(1)).intensity.GetValue(), 1.0f);
    // The volume works on a profile of its own, a separate object from the shared asset, so writes
    // cannot reach the asset.
    EXPECT_NE(volume->GetProfile(), &shared);
    EXPECT_EQ(log.Count(LogType::Warning), 0);

    service.SetVolumeComponentActive(volume, "Bloom", false);
    EXPECT_FALSE(FirstBloom().IsActive());
    EXPECT_EQ(FirstBloom().intensity.GetValue(), 3.5f); // switched off, it keeps its overrides
    service.SetVolumeComponentActive(volume, "Bloom", true);
    EXPECT_TRUE(FirstBloom().IsActive());
}

TEST_F(RenderFeatureServiceTest, EveryValueTypeOverridesItsOwnKindOfParameter)
{
    engine::Texture2D dirt(4, 4);
    service.SetVolumeComponentIntParam(volume, "Bloom", "maxIterations", 7);
    service.SetVolumeComponentIntParam(volume, "ColorAdjust", "toneSteps", 12);
    // The value 5 is accepted without a warning but stored as 1, the upper end of the parameter's
    // range, as the check below shows.
    service.SetVolumeComponentFloatParam(volume, "Bloom", "scatter", 5.0f); // clamped kind: a float parameter
    service.SetVolumeComponentVector2Param(volume, "Vignette", "center", engine::Vector2(0.25f, 0.75f));
    service.SetVolumeComponentVector3Param(volume, "ColorAdjust", "channelMix", engine::Vector3(1, 0, 0));
    service.SetVolumeComponentVector4Param(volume, "ColorAdjust", "lift", engine::Vector4(1, 2, 3, 4));
    service.SetVolumeComponentColorParam(volume, "Bloom", "tint", engine::Color(1, 0, 0, 1));
    service.SetVolumeComponentBoolParam(volume, "Vignette", "rounded", true);
    EXPECT_EQ(log.Count(LogType::Warning), 0);
    // Fetched after the overrides, so the references below point into the profile that was written
    // to.
    const auto& components = volume->GetProfile()->GetComponents();
    const auto& adjust = dynamic_cast<engine::ColorAdjust&>(*components.at(0));
    const auto& vignette = dynamic_cast<engine::Vignette&>(*components.at(3));
    EXPECT_EQ(FirstBloom().maxIterations.GetValue(), 7);
    EXPECT_EQ(adjust.toneSteps.GetValue(), 12);
    EXPECT_EQ(FirstBloom().scatter.GetValue(), 1.0f);
    EXPECT_EQ(vignette.center.GetValue(), engine::Vector2(0.25f, 0.75f));
    EXPECT_EQ(adjust.channelMix.GetValue(), engine::Vector3(1, 0, 0));
    EXPECT_EQ(adjust.lift.GetValue(), engine::Vector4(1, 2, 3, 4));
    EXPECT_EQ(FirstBloom().tint.GetValue(), engine::Color(1, 0, 0, 1));
    EXPECT_TRUE(vignette.rounded.GetValue() && vignette.rounded.overrideState);

    // The optional texture is absent until a document gives it; once there, a texture overrides it.
    service.SetVolumeComponentTextureParam(volume, "Bloom", "dirtTexture", &dirt);
    // The field exists but holds a null pointer, which has its own message, different from the one
    // for a field name that does not exist.
    EXPECT_EQ(log.Count(LogType::Warning, "Not found component Bloom parameter : dirtTexture"), 1);
    // The field is an owning pointer, so filling it by hand stands for a document that supplies
    // the parameter.
    FirstBloom().dirtTexture = std::make_unique<engine::TextureParameter>();
    service.SetVolumeComponentTextureParam(volume, "Bloom", "dirtTexture", &dirt);
    EXPECT_EQ(FirstBloom().dirtTexture->GetValue().Get(), &dirt);
}

TEST_F(RenderFeatureServiceTest, FailedLookupsWarnInTheirOwnWordsAndChangeNothing)
{
    struct Case {
        const char* name;
        // The calls are stored and run later in the loop, after the log has been cleared, so a
        // warning belongs to exactly one case.
        std::function<void()> call;
        std::string warning;
    };
    // The cases follow the stages of a lookup: the volume, the component by its bare,
    // case-sensitive type name, the field by name, and last the parameter's type. Types are not
    // converted: a float does not fit an int parameter, nor a colour a four-vector, although both
    // have four numbers.
    const std::vector<Case> cases = {
        {"no such component", [&] { service.SetVolumeComponentFloatParam(volume, "Fog", "density", 1); },
         "Not found postprocess component : Fog"},
        {"switching no such component", [&] { service.SetVolumeComponentActive(volume, "Fog", false); },
         "Not found postprocess component : Fog"},
        {"the name with a namespace", [&] { service.SetVolumeComponentFloatParam(volume, "engine.Bloom", "intensity", 1); },
         "Not found postprocess component : engine.Bloom"},
        {"the name in another case", [&] { service.SetVolumeComponentFloatParam(volume, "bloom", "intensity", 1); },
         "Not found postprocess component : bloom"},
        {"no such field", [&] { service.SetVolumeComponentFloatParam(volume, "Bloom", "glow", 1); },
         "Field glow not exist in component : Bloom"},
        {"a float for an int parameter", [&] { service.SetVolumeComponentFloatParam(volume, "Bloom", "maxIterations", 1); },
         "component Bloom parameter : maxIterations is not VolumeParameter"},
        {"a colour for a four-vector", [&] { service.SetVolumeComponentColorParam(volume, "ColorAdjust", "lift", {}); },
         "component ColorAdjust parameter : lift is not VolumeParameter"},
        {"a field that is no parameter",
         [&] { service.SetVolumeComponentFloatParam(volume, "Bloom", "dirtIntensityScale", 2); },
         "component Bloom parameter : dirtIntensityScale is not VolumeParameter"},
        {"a nil volume", [&] { service.SetVolumeComponentIntParam(nullptr, "Bloom", "maxIterations", 3); },
         "RenderFeatureService: the volume is nil."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        c.call();
        // The whole list is compared, so a second warning for the same failure would fail the case
        // as well.
        EXPECT_EQ(log.Messages(LogType::Warning), std::vector<std::string>{c.warning});
    }
    // Several cases aimed at maxIterations. It must still hold its default of 6 with the override
    // flag off, so a rejected call leaves neither a value nor a flag behind.
    EXPECT_EQ(FirstBloom().maxIterations.GetValue(), 6);
    EXPECT_FALSE(FirstBloom().maxIterations.overrideState);
    EXPECT_EQ(FirstBloom().dirtIntensityScale, 1.0f);
    engine::VolumeComponent* found = nullptr;
    // The static lookups report failure through their result, and the out pointer is null after a
    // miss.
    EXPECT_FALSE(RenderFeatureService::TryFindVolumeComponentWithName(volume, "Fog", found));
    EXPECT_EQ(found, nullptr);
    EXPECT_FALSE(RenderFeatureService::TryOverrideVolumeComponentField(volume, "Bloom", "threshold", 2));
}

TEST_F(RenderFeatureServiceTest, TheFeatureOfACamerasRendererIsFoundByName)
{
    auto* blur = rendererData.AddFeature<Corvane::Render::BoxBlurRenderer>("BoxBlur");
    engine::Camera* camera = MakeCamera("Main");
    EXPECT_EQ(service.GetFeature<Corvane::Render::BoxBlurRenderer>(camera, "BoxBlur"), blur);
    EXPECT_EQ(service.GetFeature<Corvane::Render::BoxBlurRenderer>(camera, "Other"), nullptr);
    // The requested type may be a base class of the feature: the same object is found as a
    // PostProcessRenderer.
    EXPECT_EQ(service.GetFeature<Corvane::Render::PostProcessRenderer>(camera, "BoxBlur"), blur);
    // The blur marker's request changes nothing: the blur runs whatever is asked.
    service.SetFeatureActive(camera, "BoxBlur", false);
    EXPECT_TRUE(blur->IsActive());
}

} // namespace
