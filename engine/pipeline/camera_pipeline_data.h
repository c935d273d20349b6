// The configurable pipeline's data on a camera: which renderer draws it, whether post-processing runs, and for a
// base camera the overlay cameras stacked on it.
#pragma once

#include "engine/component.h"
#include "engine/documents/field_list.h"
#include "engine/render/camera.h"

#include <vector>

namespace engine {

enum class CameraRenderType { Base = 0, Overlay = 1 };

class CameraPipelineData final : public Component {
public:
    CameraPipelineData();
    ~CameraPipelineData() override;

    // An index into the pipeline's renderers; -1 (or one the pipeline does not have) means its default renderer.
    int GetRendererIndex() const { return m_rendererIndex; }
    void SetRendererIndex(int index) { m_rendererIndex = index; }
    bool GetRenderPostProcessing() const { return m_renderPostProcessing; }
    void SetRenderPostProcessing(bool enabled) { m_renderPostProcessing = enabled; }
    CameraRenderType GetRenderType() const { return m_renderType; }
    void SetRenderType(CameraRenderType type) { m_renderType = type; }
    // Overlay cameras rendered after this base camera, in order; gone or non-overlay ones are passed over.
    std::vector<Camera*> GetCameraStack() const;
    void SetCameraStack(const std::vector<Camera*>& cameras);

    // The index last warned about as unknown, so the warning is given once per change.
    int GetWarnedRendererIndex() const { return m_warnedRendererIndex; }
    void SetWarnedRendererIndex(int index) { m_warnedRendererIndex = index; }

    // "rendererIndex", "renderPostProcessing", "renderType" (0 Base, 1 Overlay), "cameraStack". Registered as
    // "CameraPipelineData".
    static void Reflect(FieldList<CameraPipelineData>& fields);

private:
    int m_rendererIndex = -1;
    bool m_renderPostProcessing = false;
    CameraRenderType m_renderType = CameraRenderType::Base;
    std::vector<Ref<Camera>> m_cameraStack;
    int m_warnedRendererIndex = -1;
};

} // namespace engine
