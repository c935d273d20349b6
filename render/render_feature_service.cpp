// Renderer switches and volume component lookups by name, each failure a warning.
#include "render/render_feature_service.h"

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/pipeline/camera_pipeline_data.h"
#include "engine/render/render_pipeline_asset.h"

namespace Corvane::Render {

namespace {

// Resolves cameras, renderer features and volume parameters by index or name, and logs a warning
// for most failed lookups instead of throwing. Camera calls go through this helper, which warns
// about a nil camera under the caller's operation name but returns null silently when the camera
// has no pipeline data. The typed parameter setters all pass through
// TryOverrideVolumeComponentField in the header, which calls FindParameter here for volume,
// component and field, then checks the value type itself. No results are cached, so each call
// searches again.
engine::CameraPipelineData* PipelineDataOf(engine::Camera* camera, const char* operation)
{
    if (!camera) {
        engine::Log::Warning(std::string("RenderFeatureService.") + operation + ": the camera is nil.");
        return nullptr;
    }
    return camera->GetGameObject()->GetComponent<engine::CameraPipelineData>();
}

} // namespace

RenderFeatureService* RenderFeatureService::Get()
{
    // The slot asked for here is the same one ServiceType() reports, so the two must change
    // together.
    return Common::HostServiceManager::Get<RenderFeatureService>(Common::HostServiceManager::ServiceType::RENDER_FEATURE);
}

void RenderFeatureService::SwitchRenderer(engine::Camera* camera, int index)
{
    // A null result needs no message here: the helper has already warned about a nil camera, and a
    // camera without the data is skipped quietly.
    if (engine::CameraPipelineData* data = PipelineDataOf(camera, "SwitchRenderer"))
        data->SetRendererIndex(index);
}

void RenderFeatureService::SetFeatureActive(engine::Camera* camera, const std::string&, bool)
{
    (void)PipelineDataOf(camera, "SetFeatureActive");
}

// Untyped half of the GetFeature template, which casts the result to the wanted type; that is why
// the warning label below says "GetFeature".
engine::RendererFeature* RenderFeatureService::FindFeature(engine::Camera* camera, const std::string& name)
{
    const engine::CameraPipelineData* data = PipelineDataOf(camera, "GetFeature");
    // dynamic_cast gives null both for no active pipeline and for a pipeline of another kind, so
    // the single test below covers both.
    auto* pipeline = dynamic_cast<engine::ConfigurablePipelineAsset*>(engine::QualitySettings::GetRenderPipeline());
    if (!data || !pipeline)
        return nullptr;
    // The stored index may name no renderer, since SwitchRenderer does not check it. If 7 was
    // stored and GetRendererData(7) gives null, the search moves to the default renderer, and the
    // feature is looked up there.
    const engine::RendererData* renderer = pipeline->GetRendererData(data->GetRendererIndex());
    if (!renderer)
        renderer = pipeline->GetRendererData(pipeline->GetDefaultRendererIndex());
    return renderer ? renderer->FindFeature(name) : nullptr;
}

bool RenderFeatureService::TryFindVolumeComponentWithName(engine::Volume* volume, const std::string& name,
                                                          engine::VolumeComponent*& component)
{
    // Cleared before any return, so a caller that gets false finds null and not a pointer left
    // from an earlier search.
    component = nullptr;
    if (!volume)
        return false;
    for (const auto& candidate : volume->GetProfile()->GetComponents()) {
        // Empty entries are skipped, and the comparison is exact, including case: "bloom" does not
        // match "Bloom". With two components of the same type name, the earlier one wins.
        if (candidate && candidate->TypeName() == name) {
            // The caller gets a plain pointer and no ownership; the profile's entry goes on
            // holding the component.
            component = candidate.get();
            return true;
        }
    }
    return false;
}

void RenderFeatureService::SetVolumeComponentActive(engine::Volume* volume, const std::string& name, bool active)
{
    // Tested here although the search also copes with null, because the search would just return
    // false and the warning would then blame the component name.
    if (!volume) {
        engine::Log::Warning("RenderFeatureService.SetVolumeComponentActive: the volume is nil.");
        return;
    }
    engine::VolumeComponent* component = nullptr;
    if (TryFindVolumeComponentWithName(volume, name, component))
        component->SetActive(active);
    else
        engine::Log::Warning("Not found postprocess component : " + name);
}

// Checks run from the outside in (volume, component, field, kind of field), and each has its own
// warning, so the log shows how far the lookup got. Callers need not warn again on null.
engine::VolumeParameterBase* RenderFeatureService::FindParameter(engine::Volume* volume,
                                                                 const std::string& componentName,
                                                                 const std::string& field)
{
    if (!volume) {
        engine::Log::Warning("RenderFeatureService: the volume is nil.");
        return nullptr;
    }
    engine::VolumeComponent* component = nullptr;
    if (!TryFindVolumeComponentWithName(volume, componentName, component)) {
        engine::Log::Warning("Not found postprocess component : " + componentName);
        return nullptr;
    }
    // An empty optional means the component has no field of that name; a field that exists but
    // holds nothing comes back with kind Null and is reported separately below.
    const std::optional<engine::VolumeFieldValue> found = component->FindField(field);
    if (!found) {
        engine::Log::Warning("Field " + field + " not exist in component : " + componentName);
        return nullptr;
    }
    if (found->kind == engine::VolumeFieldValue::Kind::Null) {
        engine::Log::Warning("Not found component " + componentName + " parameter : " + field);
        return nullptr;
    }
    // Past this test the field is known to hold a parameter, but of a value type not yet checked;
    // the template does that with its own cast.
    if (found->kind != engine::VolumeFieldValue::Kind::Parameter) {
        WarnNotVolumeParameter(componentName, field);
        return nullptr;
    }
    return found->parameter;
}

// Shared by FindParameter, for a field that is no parameter at all, and by the template, for a
// parameter of another value type. It returns false so that the template can warn and fail in one
// statement.
bool RenderFeatureService::WarnNotVolumeParameter(const std::string& componentName, const std::string& field)
{
    engine::Log::Warning("component " + componentName + " parameter : " + field + " is not VolumeParameter");
    return false;
}

void RenderFeatureService::SetVolumeComponentIntParam(engine::Volume* volume, const std::string& componentName,
                                                      const std::string& field, int value)
{
    // The type of value picks the template's T, here int, so a float parameter is refused with a
    // warning and not converted. Classes derived from VolumeParameter<int> pass the cast as well.
    TryOverrideVolumeComponentField(volume, componentName, field, value);
}

void RenderFeatureService::SetVolumeComponentFloatParam(engine::Volume* volume, const std::string& componentName,
                                                        const std::string& field, float value)
{
    TryOverrideVolumeComponentField(volume, componentName, field, value);
}

void RenderFeatureService::SetVolumeComponentVector2Param(engine::Volume* volume, const std::string& componentName,
                                                          const std::string& field, const engine::Vector2& value)
{
    TryOverrideVolumeComponentField(volume, componentName, field, value);
}

void RenderFeatureService::SetVolumeComponentVector3Param(engine::Volume* volume, const std::string& componentName,
                                                          const std::string& field, const engine::Vector3& value)
{
    TryOverrideVolumeComponentField(volume, componentName, field, value);
}

void RenderFeatureService::SetVolumeComponentVector4Param(engine::Volume* volume, const std::string& componentName,
                                                          const std::string& field, const engine::Vector4& value)
{
    TryOverrideVolumeComponentField(volume, componentName, field, value);
}

void RenderFeatureService::SetVolumeComponentColorParam(engine::Volume* volume, const std::string& componentName,
                                                        const std::string& field, const engine::Color& value)
{
    TryOverrideVolumeComponentField(volume, componentName, field, value);
}

void RenderFeatureService::SetVolumeComponentTextureParam(engine::Volume* volume, const std::string& componentName,
                                                          const std::string& field, engine::Texture* value)
{
    // Wrapped so that T becomes engine::Ref<engine::Texture>; the bare pointer would make the cast
    // look for a parameter of type engine::Texture*. The temporary lives until the call returns.
    TryOverrideVolumeComponentField(volume, componentName, field, engine::Ref<engine::Texture>(value));
}

void RenderFeatureService::SetVolumeComponentBoolParam(engine::Volume* volume, const std::string& componentName,
                                                       const std::string& field, bool value)
{
    TryOverrideVolumeComponentField(volume, componentName, field, value);
}

} // namespace Corvane::Render
