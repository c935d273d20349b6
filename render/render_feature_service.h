// RenderFeatureService: the host service through which the Lua program switches a camera's renderer and switches or
// overrides post-processing volume components, all by name. It holds no state.
#pragma once

#include "core/host_service_manager.h"
#include "core/i_service.h"

#include "engine/assets/texture.h"
#include "engine/math.h"
#include "engine/pipeline/configurable_pipeline_asset.h"
#include "engine/pipeline/renderer_feature.h"
#include "engine/pipeline/volume.h"
#include "engine/render/camera.h"

#include <string>

namespace Corvane::Render {

class RenderFeatureService final : public Common::IService {
public:
    // The service in slot RENDER_FEATURE, or null (logged by the registry).
    static RenderFeatureService* Get();

    int ServiceType() const override
    {
        return static_cast<int>(Common::HostServiceManager::ServiceType::RENDER_FEATURE);
    }
    void Initialize() override {}
    void Destroy() override {}

    // The camera's renderer index := index, as given, when it carries the pipeline's per-camera data.
    void SwitchRenderer(engine::Camera* camera, int index);
    // Finds the camera's per-camera data and changes nothing: the feature runs whatever is asked.
    void SetFeatureActive(engine::Camera* camera, const std::string& name, bool active);
    // The active flag of the first component of that type name in the volume's own profile.
    void SetVolumeComponentActive(engine::Volume* volume, const std::string& name, bool active);

    // Override one parameter by component type name and field name; a lookup that fails is a warning.
    void SetVolumeComponentIntParam(engine::Volume* volume, const std::string& componentName, const std::string& field, int value);
    void SetVolumeComponentFloatParam(engine::Volume* volume, const std::string& componentName, const std::string& field,
                                      float value);
    void SetVolumeComponentVector2Param(engine::Volume* volume, const std::string& componentName,
                                        const std::string& field, const engine::Vector2& value);
    void SetVolumeComponentVector3Param(engine::Volume* volume, const std::string& componentName,
                                        const std::string& field, const engine::Vector3& value);
    void SetVolumeComponentVector4Param(engine::Volume* volume, const std::string& componentName,
                                        const std::string& field, const engine::Vector4& value);
    void SetVolumeComponentColorParam(engine::Volume* volume, const std::string& componentName, const std::string& field,
                                      const engine::Color& value);
    void SetVolumeComponentTextureParam(engine::Volume* volume, const std::string& componentName,
                                        const std::string& field, engine::Texture* value);
    void SetVolumeComponentBoolParam(engine::Volume* volume, const std::string& componentName, const std::string& field,
                                     bool value);

    // The feature of that name of the renderer the camera uses, as a T; null without per-camera data, an active
    // configurable pipeline, such a feature, or when it is no T.
    template <typename T>
    T* GetFeature(engine::Camera* camera, const std::string& name)
    {
        return dynamic_cast<T*>(FindFeature(camera, name));
    }

    // The first component of the volume's own profile whose type name, without namespace, is exactly `name`.
    static bool TryFindVolumeComponentWithName(engine::Volume* volume, const std::string& name,
                                               engine::VolumeComponent*& component);
    // Sets the override flag and the value of a parameter whose value type is exactly T; false, with the warning
    // that names what was not found, otherwise.
    template <typename T>
    static bool TryOverrideVolumeComponentField(engine::Volume* volume, const std::string& componentName,
                                                const std::string& field, const T& value);

private:
    static engine::RendererFeature* FindFeature(engine::Camera* camera, const std::string& name);
    // The parameter, or null with its warning.
    static engine::VolumeParameterBase* FindParameter(engine::Volume* volume, const std::string& componentName,
                                                      const std::string& field);
    static bool WarnNotVolumeParameter(const std::string& componentName, const std::string& field);
};

template <typename T>
bool RenderFeatureService::TryOverrideVolumeComponentField(engine::Volume* volume, const std::string& componentName,
                                                           const std::string& field, const T& value)
{
    engine::VolumeParameterBase* parameter = FindParameter(volume, componentName, field);
    if (!parameter)
        return false;
    auto* typed = dynamic_cast<engine::VolumeParameter<T>*>(parameter);
    if (!typed)
        return WarnNotVolumeParameter(componentName, field);
    typed->Override(value);
    return true;
}

} // namespace Corvane::Render
