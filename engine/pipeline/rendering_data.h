// What a pass is told about the camera being rendered, and how it selects and draws renderers.
#pragma once

#include "engine/object.h"
#include "engine/render/camera.h"
#include "engine/render/render_state.h"
#include "engine/render/render_target.h"
#include "engine/render/renderer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class CameraPipelineData;

struct CameraData {
    Camera* camera = nullptr;
    CameraPipelineData* pipelineData = nullptr; // null when the camera has none
    CameraType cameraType = CameraType::Game;
    RenderTexture* targetTexture = nullptr;
    // The camera target's description: its size, a 24-bit depth buffer.
    RenderTextureDescriptor cameraTargetDescriptor;
    // The camera's own colour target (its texture, or the screen).
    RenderTargetIdentifier colorTarget;
    bool postProcessEnabled = false;
    bool IsSceneViewCamera() const { return cameraType == CameraType::SceneView; }
};

// The renderers the camera sees: enabled, on active objects, in its culling mask.
struct CullingResults {
    std::vector<Renderer*> visibleRenderers;
};

struct RenderingData {
    CameraData cameraData;
    CullingResults cullResults;
};

enum class SortingCriteria { None, CommonOpaque, CommonTransparent, SortingLayerThenRenderQueue };

struct DrawingSettings {
    // Shader pass tags, in order; a renderer draws when one of its materials' shader passes has one of them.
    std::vector<std::string> shaderTags;
    SortingCriteria sorting = SortingCriteria::SortingLayerThenRenderQueue;
};

struct FilteringSettings {
    // Render queues from min to max inclusive; the whole range by default.
    int renderQueueMin = 0;
    int renderQueueMax = 5000;
    std::int32_t layerMask = 0;
    std::uint32_t renderingLayerMask = 0xFFFFFFFFu;
    bool excludeMotionVectorObjects = false;

    static constexpr int OPAQUE_QUEUE_MAX = 2500;
};

} // namespace engine
