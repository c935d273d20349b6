// Registration of the render features by name.
#include "render/render_feature_types.h"

#include "render/additional_ui_render.h"
#include "render/box_blur_renderer.h"

#include "engine/documents/scriptable_object.h"
#include "engine/documents/type_registry.h"

namespace Corvane::Render {

// Ties two type names to their C++ classes for the scriptable object registry; a further feature
// needs its include above and a line here.
void RegisterRenderFeatureTypes()
{
    engine::ScriptableObjectTypes::Register<AdditionalUIRender>("AdditionalUIRender");
    engine::ScriptableObjectTypes::Register<BoxBlurRenderer>("BoxBlurRenderer");
}

} // namespace Corvane::Render
