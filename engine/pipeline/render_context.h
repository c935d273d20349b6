// The render context of one camera: executing a command buffer carries out its commands (temporaries, global
// textures) and writes them into the camera's record; drawing renderers selects and sorts them.
#pragma once

#include "engine/pipeline/command_buffer.h"
#include "engine/pipeline/rendering_data.h"
#include "engine/render/draw_record.h"

#include <map>
#include <optional>
#include <string>

namespace engine {

// The shader state that outlives a camera: the temporaries alive and the global textures, by property id.
class ShaderGlobals {
public:
    // The description of a live temporary; nullopt when none of that id is alive.
    static std::optional<RenderTextureDescriptor> Temporary(int propertyId);
    // What a global texture names now. A temporary that has been released reads as none, never as a stale target.
    static RenderTargetIdentifier GlobalTexture(int propertyId);
    static RenderTargetIdentifier GlobalTexture(std::string_view name);
    // Releases every temporary still alive: the end of a frame.
    static void ReleaseAllTemporaries();

private:
    friend class ScriptableRenderContext;
    static std::map<int, RenderTextureDescriptor>& Temporaries();
    static std::map<int, RenderTargetIdentifier>& Globals();
};

class ScriptableRenderContext {
public:
    ScriptableRenderContext(CameraFrame& frame, const CameraData& camera) : m_frame(frame), m_camera(camera) {}

    // Carries out the buffer's commands in order and records them; the buffer is left as it is.
    void ExecuteCommandBuffer(const CommandBuffer& buffer);
    // Draws the visible renderers that pass the filter and have a pass of one of the tags, sorted by sorting layer
    // and then render queue, under `stateBlock` when given. `passName` labels the record.
    void DrawRenderers(const std::string& passName, const CullingResults& culling, const DrawingSettings& drawing,
                       const FilteringSettings& filtering, const RenderStateBlock* stateBlock = nullptr);
    // The frame's Graphics draws for this camera whose render queue lies in the filter's range.
    void DrawMeshes(const std::string& passName, const FrameRecord& record, const FilteringSettings& filtering);

    CameraFrame& Frame() { return m_frame; }

private:
    RenderTextureDescriptor Resolve(const RenderTargetIdentifier& target) const;

    CameraFrame& m_frame;
    const CameraData& m_camera;
};

} // namespace engine
