// Per-camera pipeline data.
#include "engine/pipeline/camera_pipeline_data.h"

#include "engine/game_object.h"

namespace engine {

// Keeps a camera's overlay stack as references, hands it out as plain pointers, and ties the field
// names used in documents to the members they fill.
CameraPipelineData::CameraPipelineData() = default;

CameraPipelineData::~CameraPipelineData() = default;

std::vector<Camera*> CameraPipelineData::GetCameraStack() const
{
    std::vector<Camera*> cameras;
    for (const Ref<Camera>& camera : m_cameraStack) {
        // A reference whose camera is gone gives null and is dropped, so callers may dereference
        // what they get. Render types are not checked here; the pipeline's Render does that.
        if (Camera* live = camera.Get())
            cameras.push_back(live);
    }
    return cameras;
}

void CameraPipelineData::SetCameraStack(const std::vector<Camera*>& cameras)
{
    m_cameraStack.assign(cameras.begin(), cameras.end());
}

void CameraPipelineData::Reflect(FieldList<CameraPipelineData>& fields)
{
    fields.Add("rendererIndex", &CameraPipelineData::m_rendererIndex)
        .Add("renderPostProcessing", &CameraPipelineData::m_renderPostProcessing)
        .Add("renderType", &CameraPipelineData::m_renderType)
        .Add("cameraStack", &CameraPipelineData::m_cameraStack);
}

} // namespace engine
