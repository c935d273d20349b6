// Lua registration of the render feature service.
#include "render/render_feature_service.h"

#include "engine_lua/engine_lifetime.h"

namespace Corvane {

// Exposes the render feature service to Lua through a single chain of entries, each pairing a
// script name with a member pointer and a help text. A script first obtains the object from the
// static Get, then calls the methods on it with a colon. The calls go straight to the service's
// C++ methods, with no wrapper functions here, so a change to a parameter list there changes what
// scripts must pass. ServiceType is given a getter alone, unlike a property that scripts may
// assign.
void RegisterRenderFeatureService(interop::State& lua)
{
    using Render::RenderFeatureService;

    // There is one setter for each value type because the service matches the parameter's type
    // exactly: calling SetVolumeComponentFloatParam on an integer parameter logs a warning and
    // leaves the parameter as it was, even for a value such as 2.0. Supporting a further type
    // takes a new non-template method in the service and an entry here, since a template such as
    // TryOverrideVolumeComponentField has no single address to bind. GetFeature is a template too
    // and has no entry in this chain. The slot number in the ServiceType text is typed by hand and
    // does not follow the enum.
    interop::Class<RenderFeatureService>(lua, "Corvane.Render.RenderFeatureService",
                                         "switches cameras' renderers and post-processing volume components by name")
        .Static("Get", &RenderFeatureService::Get,
                "render = Corvane.Render.RenderFeatureService.Get(): the registered service; nil (error logged) when "
                "there is none")
        .Property("ServiceType", &RenderFeatureService::ServiceType, "render.ServiceType: its registry slot, 6")
        .Method("SwitchRenderer", &RenderFeatureService::SwitchRenderer,
                "render:SwitchRenderer(camera, index): the Engine.Camera draws with renderer index of the pipeline's "
                "list (stored as given; an index the list lacks draws with the default renderer); a camera without "
                "the pipeline's data is left alone")
        .Method("SetFeatureActive", &RenderFeatureService::SetFeatureActive,
                "render:SetFeatureActive(camera, name, active): asks for the renderer feature name on the camera; the "
                "features run whatever is asked")
        .Method("SetVolumeComponentActive", &RenderFeatureService::SetVolumeComponentActive,
                "render:SetVolumeComponentActive(volume, name, active): switches the first component of type name "
                "(\"Bloom\", without namespace) in the Engine.Volume's own profile; its parameters stay; a warning "
                "when there is none")
        .Method("SetVolumeComponentIntParam", &RenderFeatureService::SetVolumeComponentIntParam,
                "render:SetVolumeComponentIntParam(volume, componentName, field, value): overrides an integer "
                "parameter of the component; a warning and no change when the component, the field or an integer "
                "parameter is not there")
        .Method("SetVolumeComponentFloatParam", &RenderFeatureService::SetVolumeComponentFloatParam,
                "render:SetVolumeComponentFloatParam(volume, componentName, field, value): the same for a float "
                "parameter (clamped kinds clamp the value)")
        .Method("SetVolumeComponentVector2Param", &RenderFeatureService::SetVolumeComponentVector2Param,
                "render:SetVolumeComponentVector2Param(volume, componentName, field, value): the same for an "
                "Engine.Vector2 parameter")
        .Method("SetVolumeComponentVector3Param", &RenderFeatureService::SetVolumeComponentVector3Param,
                "render:SetVolumeComponentVector3Param(volume, componentName, field, value): the same for an "
                "Engine.Vector3 parameter")
        .Method("SetVolumeComponentVector4Param", &RenderFeatureService::SetVolumeComponentVector4Param,
                "render:SetVolumeComponentVector4Param(volume, componentName, field, value): the same for an "
                "Engine.Vector4 parameter")
        .Method("SetVolumeComponentColorParam", &RenderFeatureService::SetVolumeComponentColorParam,
                "render:SetVolumeComponentColorParam(volume, componentName, field, value): the same for an "
                "Engine.Color parameter")
        .Method("SetVolumeComponentTextureParam", &RenderFeatureService::SetVolumeComponentTextureParam,
                "render:SetVolumeComponentTextureParam(volume, componentName, field, texture): the same for an "
                "Engine.Texture parameter (nil clears it)")
        .Method("SetVolumeComponentBoolParam", &RenderFeatureService::SetVolumeComponentBoolParam,
                "render:SetVolumeComponentBoolParam(volume, componentName, field, value): the same for a boolean "
                "parameter");
}

} // namespace Corvane
