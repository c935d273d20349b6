// Which cameras get a post-processing feature's pass.
#include "render/post_process_renderer.h"

namespace Corvane::Render {

// Filters cameras for a post-processing pass, then has the subclass prepare that pass before it is
// queued; the filter reads the subclass's settings afresh on each call.
PostProcessRenderer::PostProcessRenderer() = default;

PostProcessRenderer::~PostProcessRenderer() = default;

void PostProcessRenderer::Settings::Reflect(engine::FieldList<Settings>& fields)
{
    fields.Add("PassTag", &Settings::PassTag)
        .Add("ActiveInSceneView", &Settings::ActiveInSceneView)
        .Add("BlitToSource", &Settings::BlitToSource);
}

void PostProcessRenderer::AddRenderPasses(engine::ScriptableRenderer& renderer, engine::RenderingData& renderingData)
{
    const engine::CameraData& camera = renderingData.cameraData;
    if (camera.IsSceneViewCamera() && !RendererSettings().ActiveInSceneView)
        return;
    // A camera with post-processing off still passes if it has a target texture.
    if (!camera.postProcessEnabled && !camera.targetTexture)
        return;
    // Preparation comes first, so the pass is queued already set for this camera.
    PreparePass(renderer, renderingData);
    renderer.EnqueuePass(RenderPass());
}

} // namespace Corvane::Render
