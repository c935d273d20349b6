// The renderer's own passes (opaque and transparent objects, post-processing) and the per-camera pass queue.
#include "engine/pipeline/scriptable_renderer.h"

#include "engine/log.h"
#include "engine/pipeline/render_context.h"
#include "engine/pipeline/shader_passes.h"

#include <algorithm>

namespace engine {

namespace {

// Every camera starts with an empty queue: RenderCamera puts in the object passes, the
// post-processing pass when the camera has it on, then what the active features add through
// EnqueuePass, sorts the queue by pass event and runs it. The queue holds plain pointers, so a
// feature's passes have to stay alive while the camera renders. Features are created in the
// constructor and again by RefreshFeatures when the data's version has moved; RenderCamera does
// not check the version itself, so the refresh has to come before it.
std::vector<std::string> DefaultTags()
{
    return {std::string(ShaderPasses::FORWARD_TAG), std::string(ShaderPasses::LEGACY_FORWARD_TAG),
            std::string(ShaderPasses::DEFAULT_UNLIT_TAG)};
}

} // namespace

// Draws the camera's share of the frame's mesh draws and its visible renderers in one render-queue range.
class ScriptableRenderer::DrawObjectsPass final : public ScriptableRenderPass {
public:
    DrawObjectsPass(std::string name, int passEvent, int queueMin, int queueMax)
        : ScriptableRenderPass(std::move(name)), m_queueMin(queueMin), m_queueMax(queueMax)
    {
        SetRenderPassEvent(passEvent);
    }

    void Prepare(const FrameRecord& record, std::int32_t layerMask)
    {
        // Only the address is kept, so the record must outlive the Execute that follows.
        // RenderCamera calls this for each camera before it queues the pass.
        m_record = &record;
        m_layerMask = layerMask;
    }

    void Execute(ScriptableRenderContext& context, RenderingData& renderingData) override
    {
        // One filter serves both draws below. Its layer mask starts at 0, unlike the full default
        // queue range, so the mask from Prepare has to be put in.
        FilteringSettings filtering;
        filtering.renderQueueMin = m_queueMin;
        filtering.renderQueueMax = m_queueMax;
        filtering.layerMask = m_layerMask;
        if (m_record)
            context.DrawMeshes(GetPassName(), *m_record, filtering);
        DrawingSettings drawing;
        drawing.shaderTags = DefaultTags();
        context.DrawRenderers(GetPassName(), renderingData.cullResults, drawing, filtering);
    }

private:
    int m_queueMin;
    int m_queueMax;
    const FrameRecord* m_record = nullptr;
    std::int32_t m_layerMask = -1;
};

// Stands for the pipeline's own post-processing of a camera that has it on: a sample in the record.
class ScriptableRenderer::PostProcessPass final : public ScriptableRenderPass {
public:
    PostProcessPass() : ScriptableRenderPass("PostProcessing")
    {
        SetRenderPassEvent(RenderPassEvent::BeforeRenderingPostProcessing);
    }

    void Execute(ScriptableRenderContext& context, RenderingData&) override
    {
        CommandBuffer* cmd = CommandBufferPool::Get(GetPassName());
        cmd->BeginSample(GetPassName());
        cmd->EndSample(GetPassName());
        context.ExecuteCommandBuffer(*cmd);
        CommandBufferPool::Release(cmd);
    }
};

// Queue bounds are inclusive, so the transparent range starts one above the opaque one: queue 2500
// falls in the opaque pass, 2501 in the transparent pass, and no queue is drawn by both.
ScriptableRenderer::ScriptableRenderer(RendererData& data)
    : m_data(&data),
      m_opaquePass(std::make_unique<DrawObjectsPass>("DrawOpaqueObjects", RenderPassEvent::BeforeRenderingOpaques, 0,
                                                     FilteringSettings::OPAQUE_QUEUE_MAX)),
      m_transparentPass(std::make_unique<DrawObjectsPass>("DrawTransparentObjects",
                                                          RenderPassEvent::BeforeRenderingTransparents,
                                                          FilteringSettings::OPAQUE_QUEUE_MAX + 1, 5000)),
      m_postProcessPass(std::make_unique<PostProcessPass>())
{
    CreateFeatures();
}

ScriptableRenderer::~ScriptableRenderer() = default;

void ScriptableRenderer::CreateFeatures()
{
    RendererData* data = m_data.Get();
    if (!data)
        return;
    // The version is noted before the features run, so a feature that marks the data dirty inside
    // its Create is created again at the next refresh.
    m_createdVersion = data->GetVersion();
    for (const auto& feature : data->GetFeatures()) {
        if (feature)
            Guarded([&feature] { feature->Create(); });
    }
}

void ScriptableRenderer::RefreshFeatures()
{
    const RendererData* data = m_data.Get();
    // Several changes cost one re-creation: three AddFeature calls take the version from 1 to 4,
    // and the next refresh creates the features once and stores 4.
    if (data && data->GetVersion() != m_createdVersion)
        CreateFeatures();
}

void ScriptableRenderer::EnqueuePass(ScriptableRenderPass* pass)
{
    if (pass)
        m_activeQueue.push_back(pass);
}

void ScriptableRenderer::RenderCamera(RenderingData& renderingData, CameraFrame& frame, const FrameRecord& record,
                                      std::vector<ScriptableRenderPass*>& stackPasses)
{
    RendererData* data = m_data.Get();
    // Passes queued before this point are dropped, so a feature has to queue its passes from
    // AddRenderPasses.
    m_activeQueue.clear();
    // When the data is gone the mask falls back to -1, all bits set, and the built-in passes still
    // run without any features.
    m_opaquePass->Prepare(record, data ? data->GetOpaqueLayerMask() : -1);
    m_transparentPass->Prepare(record, data ? data->GetTransparentLayerMask() : -1);
    EnqueuePass(m_opaquePass.get());
    EnqueuePass(m_transparentPass.get());
    if (renderingData.cameraData.postProcessEnabled)
        EnqueuePass(m_postProcessPass.get());
    if (data) {
        for (const auto& feature : data->GetFeatures()) {
            if (feature && feature->IsActive())
                Guarded([&] { feature->AddRenderPasses(*this, renderingData); });
        }
    }
    // The sort must be stable: passes with the same event keep their queue order, built-in ones
    // first, then features in list order. A feature pass at BeforeRenderingOpaques therefore runs
    // after the built-in opaque draw.
    std::stable_sort(m_activeQueue.begin(), m_activeQueue.end(),
                     [](const ScriptableRenderPass* a, const ScriptableRenderPass* b) {
                         return a->GetRenderPassEvent() < b->GetRenderPassEvent();
                     });

    ScriptableRenderContext context(frame, renderingData.cameraData);
    for (ScriptableRenderPass* pass : m_activeQueue) {
        frame.passes.push_back({pass->GetPassName(), pass->GetRenderPassEvent()});
        // Configure and then OnCameraSetup record into this one buffer, which is executed before
        // the pass's own Execute so that its work finds their setup done.
        CommandBuffer* setup = CommandBufferPool::Get(pass->GetPassName());
        Guarded([&] {
            pass->Configure(*setup, renderingData.cameraData.cameraTargetDescriptor);
            pass->OnCameraSetup(*setup, renderingData);
        });
        context.ExecuteCommandBuffer(*setup);
        CommandBufferPool::Release(setup);
        Guarded([&] { pass->Execute(context, renderingData); });
        // The list is carried across the cameras of a stack, so a pass may already be in it. A
        // pass queued twice runs twice but is listed once.
        if (std::find(stackPasses.begin(), stackPasses.end(), pass) == stackPasses.end())
            stackPasses.push_back(pass);
    }
}

} // namespace engine
