// A render pass of the configurable pipeline: placed at an integer pass event and called for each camera whose
// queue holds it, in this order: Configure, OnCameraSetup, Execute; once per camera stack, OnFinishCameraStackRendering.
#pragma once

#include "engine/pipeline/command_buffer.h"
#include "engine/pipeline/rendering_data.h"

#include <string>

namespace engine {

class ScriptableRenderContext;

// Named pass events; any integer is a pass event, and passes at equal events keep their enqueue order.
struct RenderPassEvent {
    static constexpr int BeforeRendering = 0;
    static constexpr int BeforeRenderingOpaques = 250;
    static constexpr int AfterRenderingOpaques = 300;
    static constexpr int BeforeRenderingTransparents = 450;
    static constexpr int AfterRenderingTransparents = 500;
    static constexpr int BeforeRenderingPostProcessing = 550;
    static constexpr int AfterRenderingPostProcessing = 600;
    static constexpr int AfterRendering = 1000;
};

class ScriptableRenderPass {
public:
    virtual ~ScriptableRenderPass();

    int GetRenderPassEvent() const { return m_renderPassEvent; }
    void SetRenderPassEvent(int renderPassEvent) { m_renderPassEvent = renderPassEvent; }
    // The pass's name in the record.
    const std::string& GetPassName() const { return m_passName; }

    virtual void Configure(CommandBuffer& cmd, const RenderTextureDescriptor& cameraTextureDescriptor) {}
    virtual void OnCameraSetup(CommandBuffer& cmd, RenderingData& renderingData) {}
    virtual void Execute(ScriptableRenderContext& context, RenderingData& renderingData) = 0;
    virtual void OnFinishCameraStackRendering(CommandBuffer& cmd) {}

protected:
    explicit ScriptableRenderPass(std::string passName) : m_passName(std::move(passName)) {}

private:
    int m_renderPassEvent = RenderPassEvent::AfterRenderingOpaques;
    std::string m_passName;
};

} // namespace engine
