// The box blur: down-scale, blur back and forth between two temporaries, publish, optionally copy back.
#include "render/box_blur_renderer.h"

#include "engine/log.h"
#include "engine/pipeline/render_context.h"
#include "engine/pipeline/shader_passes.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Corvane::Render {

namespace {

// Records one camera's blur into a command buffer and executes it unless the iteration count is
// over the limit. PreparePass hands the pass the colour target and Configure stores the camera's
// descriptor; Execute then shrinks that descriptor, copies the source into the first temporary and
// blurs to the second and back. Each full iteration ends in the first temporary, which is the one
// published. The temporaries outlive Execute and are released when the camera stack finishes. The
// pass refers to its feature's settings, so it must not outlive the feature.
const engine::ProfilingSampler& BoxBlurSampler()
{
    static const engine::ProfilingSampler sampler("Box Blur");
    return sampler;
}

int SourceTex()
{
    static const int id = engine::Shader::PropertyToID("_SourceTex");
    return id;
}

// The down-scaled size of one side, never below one texel and never past what an int holds.
int ScaledSide(int side, float divisor)
{
    // The clamp comes before the cast because converting a float too large for an int is
    // undefined. Fractions are cut: 1080 by 2 gives 540, 5 by 2 gives 2, and 1 by 2 is raised to
    // 1.
    const float scaled = static_cast<float>(side) / divisor;
    return static_cast<int>(std::clamp(scaled, 1.0f, 65536.0f));
}

} // namespace

// Despite its name, this is the id of "_BlurOffset", which holds the radius divided by the texture
// size.
int BoxBlurRenderPass::ShaderIDs::BlurRadius()
{
    static const int id = engine::Shader::PropertyToID("_BlurOffset");
    return id;
}

int BoxBlurRenderPass::ShaderIDs::BufferRT1()
{
    static const int id = engine::Shader::PropertyToID("_BufferRT1");
    return id;
}

int BoxBlurRenderPass::ShaderIDs::BufferRT2()
{
    static const int id = engine::Shader::PropertyToID("_BufferRT2");
    return id;
}

BoxBlurRenderPass::BoxBlurRenderPass(const BoxBlurRenderer& feature)
    : ScriptableRenderPass("BoxBlurRenderPass"), m_feature(feature),
      m_material(std::make_unique<engine::Material>(BLUR_SHADER)),
      m_destinationId(engine::Shader::PropertyToID("_BoxBlurTexture"))
{
    SetRenderPassEvent(engine::RenderPassEvent::AfterRendering);
    m_material->SetName("BoxBlur");
    // The order of the names sets the pass indices that Execute uses, 0 for the blur and 1 for the
    // copy back. The test keeps a later pass object from registering them again.
    if (engine::ShaderPasses::PassCount(BLUR_SHADER) < 2)
        engine::ShaderPasses::Register(BLUR_SHADER, {"BoxBlur", "BoxBlurToSource"});
}

BoxBlurRenderPass::~BoxBlurRenderPass() { Destroy(); }

void BoxBlurRenderPass::Destroy()
{
    // Destroy runs twice for a pass the feature tears down, once directly and once from the
    // destructor; the null test makes the second call do nothing.
    if (m_material) {
        engine::Object::Destroy(m_material.get());
        m_material.reset();
    }
}

void BoxBlurRenderPass::Configure(engine::CommandBuffer&, const engine::RenderTextureDescriptor& cameraTextureDescriptor)
{
    m_cameraTextureDescriptor = cameraTextureDescriptor;
    // The temporaries hold colour only, so depth and stencil are dropped from the copied
    // descriptor.
    m_cameraTextureDescriptor.depthBufferBits = 0;
    m_cameraTextureDescriptor.stencilFormat = 0;
}

float BoxBlurRenderPass::DownScaling()
{
    const float scaling = m_feature.GetRTDownScaling();
    // Zero, negative, infinite and NaN values all fail this test.
    if (std::isfinite(scaling) && scaling > 0.0f)
        return scaling;
    // Compared by bits so that a NaN is warned about once as well.
    if (std::memcmp(&scaling, &m_warnedDownScaling, sizeof scaling) != 0) {
        // Only the latest bad value is remembered, so alternating between 0 and -1 warns each
        // time. The starting value of 1 is valid and never gets this far.
        m_warnedDownScaling = scaling;
        engine::Log::Warning(fmt::format("BoxBlurRenderer: RTDownScaling {0} is not a positive number; 1 is used.",
                                         scaling));
    }
    return 1.0f;
}

void BoxBlurRenderPass::Execute(engine::ScriptableRenderContext& context, engine::RenderingData& renderingData)
{
    // After Destroy there is no material to blur with, so the pass does nothing.
    if (!m_material)
        return;
    const BoxBlurRenderer::AdditionalRenderSettings& settings = m_feature.BlurSettings();
    engine::CommandBuffer* cmd = engine::CommandBufferPool::Get(settings.PassTag);
    bool abandoned = false;
    {
        // The inner block ends this scope before the buffer is executed, so the end of the
        // profiling sample is recorded too.
        engine::ProfilingScope scope(cmd, BoxBlurSampler());
        engine::RenderTextureDescriptor descriptor = m_cameraTextureDescriptor;
        const float scaling = DownScaling();
        descriptor.width = ScaledSide(descriptor.width, scaling);
        descriptor.height = ScaledSide(descriptor.height, scaling);
        const engine::RenderTargetIdentifier buffer1 = engine::RenderTargetIdentifier::Temporary(ShaderIDs::BufferRT1());
        const engine::RenderTargetIdentifier buffer2 = engine::RenderTargetIdentifier::Temporary(ShaderIDs::BufferRT2());
        cmd->GetTemporaryRT(ShaderIDs::BufferRT1(), descriptor);
        cmd->GetTemporaryRT(ShaderIDs::BufferRT2(), descriptor);
        engine::RenderTexture* target = renderingData.cameraData.targetTexture;
        // A camera's own target texture wins over the source set by PreparePass, for reading and
        // for the copy back.
        const engine::RenderTargetIdentifier source = target ? engine::RenderTargetIdentifier::Of(target) : m_source;
        // This plain copy into the smaller texture does the down-scaling.
        cmd->Blit(source, buffer1);
        // The radius becomes a fraction of the texture: radius 1 at a width of 960 gives 1/960,
        // one texel of the down-scaled image.
        m_material->SetVector("_BlurOffset",
                              engine::Vector4(settings.BlurRadius / static_cast<float>(descriptor.width),
                                              settings.BlurRadius / static_cast<float>(descriptor.height), 0, 0));
        // With an Iteration of 0 or less the loop is skipped, and the down-scaled but unblurred
        // copy is published.
        for (int i = 0; i < settings.Iteration; ++i) {
            // The limit is tested in the first round: 20 runs in full, while 21 stops before any
            // blur step is recorded.
            if (settings.Iteration > MAX_ITERATION) {
                abandoned = true;
                break;
            }
            // The global must follow the swap, naming the texture each step reads and not the one
            // it writes.
            cmd->SetGlobalTexture(SourceTex(), buffer1);
            cmd->Blit(buffer1, buffer2, m_material.get(), 0);
            cmd->SetGlobalTexture(SourceTex(), buffer2);
            cmd->Blit(buffer2, buffer1, m_material.get(), 0);
        }
        if (!abandoned) {
            cmd->SetGlobalTexture(m_destinationId, buffer1);
            if (settings.BlitToSource) {
                cmd->SetGlobalTexture(SourceTex(), buffer1);
                cmd->Blit(buffer1, source, m_material.get(), 1);
            }
        }
    }
    // When abandoned, none of the recorded commands run, not even the requests for temporaries,
    // but the buffer still returns to the pool.
    if (!abandoned)
        context.ExecuteCommandBuffer(*cmd);
    engine::CommandBufferPool::Release(cmd);
}

void BoxBlurRenderPass::OnFinishCameraStackRendering(engine::CommandBuffer& cmd)
{
    cmd.ReleaseTemporaryRT(ShaderIDs::BufferRT1());
    cmd.ReleaseTemporaryRT(ShaderIDs::BufferRT2());
}

void BoxBlurRenderer::AdditionalRenderSettings::Reflect(engine::FieldList<AdditionalRenderSettings>& fields)
{
    fields.Include<Settings>()
        .Add("RTDownScaling", &AdditionalRenderSettings::RTDownScaling)
        .Add("Iteration", &AdditionalRenderSettings::Iteration)
        .Add("BlurRadius", &AdditionalRenderSettings::BlurRadius);
}

BoxBlurRenderer::BoxBlurRenderer() = default;

BoxBlurRenderer::~BoxBlurRenderer()
{
    if (m_blurPass)
        m_blurPass->Destroy();
}

void BoxBlurRenderer::Create()
{
    // The old material goes before the new pass is built; the assignment alone would free it only
    // afterwards, leaving both alive for a moment.
    if (m_blurPass)
        m_blurPass->Destroy();
    // The pass keeps a reference to this feature, so changed settings apply at its next Execute
    // without another Create.
    m_blurPass = std::make_unique<BoxBlurRenderPass>(*this);
}

void BoxBlurRenderer::PreparePass(engine::ScriptableRenderer&, engine::RenderingData& renderingData)
{
    // The pass is null until Create has run.
    if (m_blurPass)
        m_blurPass->SetSource(renderingData.cameraData.colorTarget);
}

void BoxBlurRenderer::Reflect(engine::FieldList<BoxBlurRenderer>& fields)
{
    fields.Include<engine::RendererFeature>().Add("settings", &BoxBlurRenderer::m_settings);
}

} // namespace Corvane::Render
