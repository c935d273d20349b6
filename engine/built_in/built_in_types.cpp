// One place above documents, assets, ui/ and render/ that knows every built-in component and data asset.
#include "engine/built_in/built_in_types.h"

#include "engine/animation/animator.h"
#include "engine/documents/scriptable_object.h"
#include "engine/documents/type_registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/rigidbody.h"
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
#include "engine/render/pixel_perfect_camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/trail_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/image.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/rich_text_settings.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/toggle.h"
#include "engine/ui/toggle_group.h"

namespace engine {

// Fills two name-to-type registries, ComponentTypes for components and ScriptableObjectTypes for
// data assets, so that a type can be looked up by the string a document gives. The work happens on
// the first call, and later calls return at once. The catalogue's State() makes that call while
// its own state is being built, so the names are known before a load is queued. Code that reaches
// the registries by another way has to call it first.
void RegisterBuiltInTypes()
{
    // A function-local static runs its initialiser once, even with several threads calling. If a
    // registration throws, the static stays uninitialised and the next call runs the list again
    // from the top.
    static const bool done = [] {
        // The string is the lookup name and is independent of the C++ class name. Renaming a class
        // leaves documents readable, while changing a string breaks the documents that use it.
        ComponentTypes::Register<Image>("Image");
        ComponentTypes::Register<RichTextLabel>("RichTextLabel");
        ComponentTypes::Register<Canvas>("Canvas");
        ComponentTypes::Register<CanvasGroup>("CanvasGroup");
        ComponentTypes::Register<CanvasScaler>("CanvasScaler");
        ComponentTypes::Register<GraphicRaycaster>("GraphicRaycaster");
        ComponentTypes::Register<Selectable>("Selectable");
        ComponentTypes::Register<Button>("Button");
        ComponentTypes::Register<Toggle>("Toggle");
        ComponentTypes::Register<ToggleGroup>("ToggleGroup");
        ComponentTypes::Register<ScrollRect>("ScrollRect");
        ComponentTypes::Register<Camera>("Camera");
        ComponentTypes::Register<PixelPerfectCamera>("PixelPerfectCamera");
        ComponentTypes::Register<Animator>("Animator");
        ComponentTypes::Register<BoxCollider>("BoxCollider");
        ComponentTypes::Register<SphereCollider>("SphereCollider");
        ComponentTypes::Register<CapsuleCollider>("CapsuleCollider");
        ComponentTypes::Register<Rigidbody>("Rigidbody");
        ComponentTypes::Register<BoxCollider2D>("BoxCollider2D");
        ComponentTypes::Register<CircleCollider2D>("CircleCollider2D");
        ComponentTypes::Register<SpriteRenderer>("SpriteRenderer");
        ComponentTypes::Register<ParticleSystem>("ParticleSystem");
        ComponentTypes::Register<TrailRenderer>("TrailRenderer");
        ComponentTypes::Register<MeshFilter>("MeshFilter");
        ComponentTypes::Register<MeshRenderer>("MeshRenderer");
        ComponentTypes::Register<ParticleSystemRenderer>("ParticleSystemRenderer");
        ComponentTypes::Register<Light>("Light");
        ComponentTypes::Register<CameraPipelineData>("CameraPipelineData");
        ComponentTypes::Register<Volume>("Volume");
        // Data assets go to the other registry. LoadDataAsset finds them there by a document's
        // "type" member, so an .asset file with "type": "Bloom" needs the exact spelling used
        // here.
        ScriptableObjectTypes::Register<VolumeProfile>("VolumeProfile");
        ScriptableObjectTypes::Register<Bloom>("Bloom");
        ScriptableObjectTypes::Register<Vignette>("Vignette");
        ScriptableObjectTypes::Register<ColorAdjust>("ColorAdjust");
        ScriptableObjectTypes::Register<RendererData>("RendererData");
        ScriptableObjectTypes::Register<ConfigurablePipelineAsset>("ConfigurablePipelineAsset");
        ScriptableObjectTypes::Register<RichTextSettings>("RichTextSettings");
        // The value carries no information; it only gives the static something to be initialised
        // with.
        return true;
    }();
    (void)done;
}

} // namespace engine
