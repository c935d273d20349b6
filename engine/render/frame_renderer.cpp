// The frame renderer: every live camera is rendered by the active pipeline, or shows the frame's mesh draws, then
// the record is finished.
#include "engine/render/frame_renderer.h"

#include "engine/render/camera.h"
#include "engine/render/draw_record.h"
#include "engine/render/render_pipeline_asset.h"
#include "engine/time.h"
#include "engine/world.h"

namespace engine {

namespace {

// What a camera shows without a pipeline: the draws for it or for every camera.
void RenderPlain(const std::vector<Camera*>& cameras, FrameRecord& record)
{
    for (Camera* camera : cameras) {
        CameraFrame& frame = record.cameras.emplace_back();
        frame.camera = Ref<Camera>(camera);
        frame.cameraId = camera->GetInstanceID();
        frame.cameraName = camera->GetName();
        RenderCommand& command = frame.commands.emplace_back();
        command.kind = RenderCommandKind::DrawMeshes;
        for (std::size_t i = 0; i < record.draws.size(); ++i) {
            const DrawCall& draw = record.draws[i];
            if ((draw.cameraId == 0 || draw.cameraId == frame.cameraId) && camera->SeesLayer(draw.layer))
                command.draws.push_back(i);
        }
    }
}

void RenderFrame()
{
    FrameRecord& record = DrawRecorder::Current();
    const std::vector<Camera*> cameras = Camera::AllCameras();
    if (RenderPipelineAsset* pipeline = QualitySettings::GetRenderPipeline())
        pipeline->Render(cameras, record);
    else
        RenderPlain(cameras, record);
    DrawRecorder::FinishFrame(Time::GetFrameCount());
}

Ref<RenderPipelineAsset>& ActivePipeline()
{
    static Ref<RenderPipelineAsset> pipeline;
    return pipeline;
}

} // namespace

namespace detail {

void InstallFrameRenderer() { SetFrameRenderer(&RenderFrame); }

} // namespace detail

RenderPipelineAsset::RenderPipelineAsset() = default;

RenderPipelineAsset::~RenderPipelineAsset() = default;

RenderPipelineAsset* QualitySettings::GetRenderPipeline() { return ActivePipeline().Get(); }

void QualitySettings::SetRenderPipeline(RenderPipelineAsset* pipeline)
{
    detail::InstallFrameRenderer();
    ActivePipeline() = Ref<RenderPipelineAsset>(pipeline);
}

} // namespace engine
