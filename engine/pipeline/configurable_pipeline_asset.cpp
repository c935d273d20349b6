// The configurable pipeline's frame: base cameras in render order, each followed by its overlays; the passes of a
// stack hear its end; temporaries left over are released when the frame is done.
#include "engine/pipeline/configurable_pipeline_asset.h"

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/pipeline/camera_pipeline_data.h"
#include "engine/pipeline/render_context.h"
#include "engine/scene.h"

#include <fmt/format.h>

namespace engine {

namespace {

// Every renderer that a camera could see this frame: enabled, on an object active in the hierarchy.
std::vector<Renderer*> VisibleRenderers()
{
    std::vector<Renderer*> visible;
    for (Scene* scene : SceneManager::GetAllScenes()) {
        for (GameObject* root : scene->GetRootGameObjects()) {
            for (Renderer* renderer : root->GetComponentsInChildren<Renderer>()) {
                if (renderer->IsEnabled())
                    visible.push_back(renderer);
            }
        }
    }
    return visible;
}

// Builds a fresh description for one camera, so changes a pass makes to it do not carry over to
// the next camera. RenderStack also calls it with an empty renderer list when only the camera's
// target data is needed.
RenderingData MakeRenderingData(Camera& camera, const std::vector<Renderer*>& visible)
{
    RenderingData data;
    CameraData& cameraData = data.cameraData;
    cameraData.camera = &camera;
    cameraData.pipelineData = camera.GetGameObject()->GetComponent<CameraPipelineData>();
    cameraData.cameraType = camera.GetCameraType();
    cameraData.targetTexture = camera.GetTargetTexture();
    cameraData.cameraTargetDescriptor = RenderTextureDescriptor{camera.GetPixelWidth(), camera.GetPixelHeight(), 24};
    cameraData.colorTarget = cameraData.targetTexture ? RenderTargetIdentifier::Of(cameraData.targetTexture)
                                                      : RenderTargetIdentifier::CameraTarget(camera.GetInstanceID());
    // A camera without pipeline data gets no post-processing.
    cameraData.postProcessEnabled = cameraData.pipelineData && cameraData.pipelineData->GetRenderPostProcessing();
    for (Renderer* renderer : visible) {
        if (camera.SeesLayer(renderer->GetGameObject()->GetLayer()))
            data.cullResults.visibleRenderers.push_back(renderer);
    }
    return data;
}

bool IsOverlay(const Camera& camera)
{
    const auto* data = camera.GetGameObject()->GetComponent<CameraPipelineData>();
    // A camera without pipeline data counts as a base camera, so it still starts a stack of its
    // own in Render.
    return data && data->GetRenderType() == CameraRenderType::Overlay;
}

} // namespace

ConfigurablePipelineAsset::ConfigurablePipelineAsset() = default;

ConfigurablePipelineAsset::~ConfigurablePipelineAsset() = default;

RendererData* ConfigurablePipelineAsset::GetRendererData(int index) const
{
    // Negative indices, such as the -1 that asks for the default, are turned away before the cast
    // to an unsigned type.
    if (index < 0 || static_cast<std::size_t>(index) >= m_renderers.size())
        return nullptr;
    return m_renderers[static_cast<std::size_t>(index)].Get();
}

void ConfigurablePipelineAsset::AddRendererData(RendererData* data) { m_renderers.emplace_back(data); }

// Makes the renderer on first request and returns the same one afterwards. The key is the data's
// instance id and not the list position, so two entries with the same data share one renderer.
// Null means the index is outside the list or its data is gone.
ScriptableRenderer* ConfigurablePipelineAsset::RendererAt(int index)
{
    RendererData* data = GetRendererData(index);
    if (!data)
        return nullptr;
    // For a new id the map inserts an empty pointer, and the reference lets the code below fill
    // that slot without a second lookup.
    std::unique_ptr<ScriptableRenderer>& made = m_renderersMade[data->GetInstanceID()];
    if (!made)
        made = std::make_unique<ScriptableRenderer>(*data);
    return made.get();
}

// Reports the index it settled on through rendererIndex. With two renderers and a default of 0, a
// request for 5 logs a warning, writes 0 and returns the renderer at 0. The result is still null
// when the default entry cannot be resolved either.
ScriptableRenderer* ConfigurablePipelineAsset::RendererFor(Camera& camera, int& rendererIndex)
{
    auto* pipelineData = camera.GetGameObject()->GetComponent<CameraPipelineData>();
    const int requested = pipelineData ? pipelineData->GetRendererIndex() : -1;
    // A request of 0 or more can only have come from pipelineData, so the pointer is not null
    // inside this block.
    if (requested >= 0) {
        if (ScriptableRenderer* renderer = RendererAt(requested)) {
            rendererIndex = requested;
            return renderer;
        }
        // This runs for each camera on every Render, so the refused index is remembered to keep
        // the log quiet. Only the latest one is kept: requests for 5, 7 and 5 again, all unknown,
        // warn three times.
        if (pipelineData->GetWarnedRendererIndex() != requested) {
            pipelineData->SetWarnedRendererIndex(requested);
            Log::Warning(fmt::format("The camera '{0}' asks for renderer {1}, which the pipeline's list of {2} does "
                                     "not have; the default renderer draws it.",
                                     camera.GetName(), requested, m_renderers.size()));
        }
    }
    rendererIndex = m_defaultRendererIndex;
    return RendererAt(m_defaultRendererIndex);
}

void ConfigurablePipelineAsset::RenderStack(const std::vector<Camera*>& stack, FrameRecord& record,
                                            const std::vector<Renderer*>& visible)
{
    // One list serves the whole stack, so the passes gathered in it hear of the end after the last
    // camera and not after each one.
    std::vector<ScriptableRenderPass*> stackPasses;
    // Starts one past the last frame, so an empty stack fails the range test after the loop. With
    // 3 frames already recorded and a stack of two cameras, it ends as 4, the index of the second
    // camera's frame.
    std::size_t lastFrame = record.cameras.size();
    for (Camera* camera : stack) {
        lastFrame = record.cameras.size();
        CameraFrame& frame = record.cameras.emplace_back();
        frame.camera = Ref<Camera>(camera);
        frame.cameraId = camera->GetInstanceID();
        frame.cameraName = camera->GetName();
        RenderingData renderingData = MakeRenderingData(*camera, visible);
        int rendererIndex = -1;
        ScriptableRenderer* renderer = RendererFor(*camera, rendererIndex);
        if (!renderer) {
            // No renderer at all: the camera shows the mesh draws, as without a pipeline.
            ScriptableRenderContext(frame, renderingData.cameraData).DrawMeshes("DrawMeshes", record, {});
            continue;
        }
        frame.rendererIndex = rendererIndex;
        renderer->RenderCamera(renderingData, frame, record, stackPasses);
    }
    if (stackPasses.empty() || lastFrame >= record.cameras.size())
        return;
    CommandBuffer* finish = CommandBufferPool::Get("FinishCameraStack");
    // All passes write into the same buffer, which is executed once after the last of them.
    for (ScriptableRenderPass* pass : stackPasses)
        Guarded([&] { pass->OnFinishCameraStackRendering(*finish); });
    // The frame is fetched again by index, because the loop's reference was local to it and
    // appending frames may move earlier ones.
    CameraFrame& frame = record.cameras[lastFrame];
    // The context keeps a reference to this camera data, so it needs a named variable that
    // outlives the call below.
    RenderingData renderingData = MakeRenderingData(*stack.back(), {});
    ScriptableRenderContext(frame, renderingData.cameraData).ExecuteCommandBuffer(*finish);
    // Release clears the buffer, so it has to come after the execution that copies the commands
    // into the frame.
    CommandBufferPool::Release(finish);
}

void ConfigurablePipelineAsset::Render(std::span<Camera* const> cameras, FrameRecord& record)
{
    // Features are refreshed ahead of all cameras, not once per camera. RendererAt also makes
    // renderers here that no camera has used yet.
    for (std::size_t i = 0; i < m_renderers.size(); ++i) {
        if (ScriptableRenderer* renderer = RendererAt(static_cast<int>(i)))
            renderer->RefreshFeatures();
    }
    const std::vector<Renderer*> visible = VisibleRenderers();
    for (Camera* camera : cameras) {
        // An overlay is drawn only through a base camera that lists it; one that no stack names is
        // not rendered.
        if (IsOverlay(*camera))
            continue;
        // The base camera comes first and its overlays follow in listed order. Inactive cameras
        // and listed base cameras are left out.
        std::vector<Camera*> stack{camera};
        if (const auto* data = camera->GetGameObject()->GetComponent<CameraPipelineData>()) {
            for (Camera* overlay : data->GetCameraStack()) {
                if (overlay->IsActiveAndEnabled() && IsOverlay(*overlay))
                    stack.push_back(overlay);
            }
        }
        RenderStack(stack, record, visible);
    }
    // Temporaries are shared between cameras, so they stay alive until the last stack is done; a
    // later camera can still read what an earlier one left.
    ShaderGlobals::ReleaseAllTemporaries();
}

void ConfigurablePipelineAsset::Reflect(FieldList<ConfigurablePipelineAsset>& fields)
{
    fields.Add("shadowCascadeCount", &ConfigurablePipelineAsset::m_shadowCascadeCount)
        .Add("shadowDistance", &ConfigurablePipelineAsset::m_shadowDistance)
        .Add("renderers", &ConfigurablePipelineAsset::m_renderers)
        .Add("defaultRendererIndex", &ConfigurablePipelineAsset::m_defaultRendererIndex);
}

} // namespace engine
