// One place above documents, assets, ui/ and render/ that knows every built-in component.
#include "engine/built_in/built_in_types.h"

#include "engine/documents/scriptable_object.h"
#include "engine/documents/type_registry.h"
#include "engine/pipeline/camera_pipeline_data.h"
#include "engine/pipeline/configurable_pipeline_asset.h"
#include "engine/pipeline/renderer_data.h"
#include "engine/pipeline/volume.h"
#include "engine/pipeline/volume_components.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/particle_system_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/trail_renderer.h"
#include "engine/ui/image.h"

namespace engine {

void RegisterBuiltInTypes()
{
    static const bool done = [] {
        ComponentTypes::Register<Image>("Image");
        ComponentTypes::Register<SpriteRenderer>("SpriteRenderer");
        ComponentTypes::Register<ParticleSystem>("ParticleSystem");
        ComponentTypes::Register<TrailRenderer>("TrailRenderer");
        ComponentTypes::Register<MeshFilter>("MeshFilter");
        ComponentTypes::Register<MeshRenderer>("MeshRenderer");
        ComponentTypes::Register<ParticleSystemRenderer>("ParticleSystemRenderer");
        ComponentTypes::Register<Light>("Light");
        ComponentTypes::Register<Camera>("Camera");
        ComponentTypes::Register<CameraPipelineData>("CameraPipelineData");
        ComponentTypes::Register<Volume>("Volume");
        ScriptableObjectTypes::Register<VolumeProfile>("VolumeProfile");
        ScriptableObjectTypes::Register<Bloom>("Bloom");
        ScriptableObjectTypes::Register<Vignette>("Vignette");
        ScriptableObjectTypes::Register<ColorAdjust>("ColorAdjust");
        ScriptableObjectTypes::Register<RendererData>("RendererData");
        ScriptableObjectTypes::Register<ConfigurablePipelineAsset>("ConfigurablePipelineAsset");
        return true;
    }();
    (void)done;
}

} // namespace engine
