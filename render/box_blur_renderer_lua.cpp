// Lua registration of the box blur feature.
#include "render/box_blur_renderer.h"

#include "engine_lua/engine_lifetime.h"

#include "engine/pipeline/renderer_feature.h"

namespace Corvane {

// Registers BoxBlurRenderer with the Lua state: one chained expression names the class, gives
// engine::RendererFeature as its base and binds a method and three properties to C++ member
// pointers. Each entry carries its own help text.
void RegisterBoxBlurRenderer(interop::State& lua)
{
    using Render::BoxBlurRenderer;

    // The chain continues on what each call returns, so a new entry belongs before the closing
    // semicolon. Each property passes its getter first and its setter second, and the numbers in
    // the help text are plain strings that must be kept in step with the class by hand.
    interop::Class<BoxBlurRenderer, engine::RendererFeature>(
        lua, "Corvane.Render.BoxBlurRenderer", "the renderer feature that publishes a blurred camera image as "
                                               "the global texture \"_BoxBlurTexture\"")
        .Method("Create", &BoxBlurRenderer::Create,
                "blur:Create(): makes its pass anew (the old one and its material are destroyed first)")
        .Property("RTDownScaling", &BoxBlurRenderer::GetRTDownScaling, &BoxBlurRenderer::SetRTDownScaling,
                  "blur.RTDownScaling: the divisor of the camera target's size for the blur (2); applies from the next "
                  "frame; a value that is not a positive number counts as 1, with a warning")
        .Property("Iteration", &BoxBlurRenderer::GetIteration, &BoxBlurRenderer::SetIteration,
                  "blur.Iteration: blur passes there and back (6); above 20 no blur is done")
        .Property("BlurRadius", &BoxBlurRenderer::GetBlurRadius, &BoxBlurRenderer::SetBlurRadius,
                  "blur.BlurRadius: the sampling offset in down-scaled texels (1)");
}

} // namespace Corvane
