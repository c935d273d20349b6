// The active render pipeline: a settings asset that renders the frame's cameras, and the quality settings that
// hold it. Without one, cameras show the frame's mesh draws and nothing else.
#pragma once

#include "engine/documents/scriptable_object.h"
#include "engine/object.h"

#include <span>

namespace engine {

class Camera;
class FrameRecord;

class RenderPipelineAsset : public ScriptableObject {
public:
    ~RenderPipelineAsset() override;

    // Renders the cameras (in render order) into the record: one CameraFrame each, at least.
    virtual void Render(std::span<Camera* const> cameras, FrameRecord& record) = 0;

protected:
    RenderPipelineAsset();
};

class QualitySettings {
public:
    // The pipeline of the current quality level; null when none is set or it is gone.
    static RenderPipelineAsset* GetRenderPipeline();
    static void SetRenderPipeline(RenderPipelineAsset* pipeline);
};

} // namespace engine
