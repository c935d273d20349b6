// BoxBlurRenderer: renders a down-scaled, repeatedly box-blurred copy of the camera image into the global texture
// "_BoxBlurTexture", and can write the blurred image back onto the camera target.
#pragma once

#include "render/post_process_renderer.h"

#include "engine/assets/material.h"
#include "engine/documents/field_list.h"
#include "engine/pipeline/command_buffer.h"
#include "engine/pipeline/render_pass.h"
#include "engine/render/render_target.h"

#include <memory>
#include <string>

namespace Corvane::Render {

class BoxBlurRenderer;

class BoxBlurRenderPass final : public engine::ScriptableRenderPass {
public:
    // The blur material's shader: pass 0 one box-blur step, pass 1 the copy onto the camera target.
    static constexpr const char* BLUR_SHADER = "Hidden/BoxBlur";
    // The most blur iterations a frame does; more abandons that frame's blur.
    static constexpr int MAX_ITERATION = 20;

    struct ShaderIDs {
        static int BlurRadius();
        static int BufferRT1();
        static int BufferRT2();
    };

    // Reads the feature's settings every frame (they are shared, not copied) and makes its blur material.
    explicit BoxBlurRenderPass(const BoxBlurRenderer& feature);
    ~BoxBlurRenderPass() override;

    // The target blurred for a camera without a target texture: its colour target, given before each enqueue.
    void SetSource(const engine::RenderTargetIdentifier& source) { m_source = source; }
    engine::Material* BlurMaterial() const { return m_material.get(); }

    void Configure(engine::CommandBuffer& cmd, const engine::RenderTextureDescriptor& cameraTextureDescriptor) override;
    void OnCameraSetup(engine::CommandBuffer& cmd, engine::RenderingData& renderingData) override {}
    void Execute(engine::ScriptableRenderContext& context, engine::RenderingData& renderingData) override;
    // Releases the two temporaries, so "_BoxBlurTexture" stays valid for every later camera of the stack.
    void OnFinishCameraStackRendering(engine::CommandBuffer& cmd) override;
    // Destroys the blur material.
    void Destroy();

private:
    // RTDownScaling as a usable divisor: a value that is not a positive finite number counts as 1, warned once
    // per value.
    float DownScaling();

    const BoxBlurRenderer& m_feature;
    std::unique_ptr<engine::Material> m_material;
    int m_destinationId;
    engine::RenderTextureDescriptor m_cameraTextureDescriptor;
    engine::RenderTargetIdentifier m_source;
    float m_warnedDownScaling = 1.0f;
};

class BoxBlurRenderer final : public PostProcessRenderer {
public:
    struct AdditionalRenderSettings : Settings {
        AdditionalRenderSettings() { PassTag = "BoxBlurRenderer"; }
        float RTDownScaling = 2.0f;
        int Iteration = 6;
        float BlurRadius = 1.0f;
        // The Settings fields and "RTDownScaling", "Iteration", "BlurRadius".
        static void Reflect(engine::FieldList<AdditionalRenderSettings>& fields);
    };

    BoxBlurRenderer();
    ~BoxBlurRenderer() override;

    // A new pass over the settings; the previous pass and its material are destroyed first.
    void Create() override;
    engine::ScriptableRenderPass* RenderPass() override { return m_blurPass.get(); }
    Settings& RendererSettings() override { return m_settings; }
    const AdditionalRenderSettings& BlurSettings() const { return m_settings; }
    // Gives the pass the camera's colour target as the source for cameras without a target texture.
    void PreparePass(engine::ScriptableRenderer& renderer, engine::RenderingData& renderingData) override;

    float GetRTDownScaling() const { return m_settings.RTDownScaling; }
    void SetRTDownScaling(float scaling) { m_settings.RTDownScaling = scaling; }
    int GetIteration() const { return m_settings.Iteration; }
    void SetIteration(int iteration) { m_settings.Iteration = iteration; }
    float GetBlurRadius() const { return m_settings.BlurRadius; }
    void SetBlurRadius(float radius) { m_settings.BlurRadius = radius; }
    BoxBlurRenderPass* BlurPass() const { return m_blurPass.get(); }

    // The RendererFeature fields and "settings". Registered as "BoxBlurRenderer".
    static void Reflect(engine::FieldList<BoxBlurRenderer>& fields);

private:
    AdditionalRenderSettings m_settings;
    std::unique_ptr<BoxBlurRenderPass> m_blurPass;
};

} // namespace Corvane::Render
