// The extra UI pass: built once from the feature's settings, run for every camera.
#include "render/additional_ui_render.h"

#include "engine/pipeline/command_buffer.h"
#include "engine/pipeline/render_context.h"
#include "engine/pipeline/shader_passes.h"

namespace Corvane::Render {

// Turns the feature's settings into a filtered draw over the camera's cull results. Create builds
// the pass and applies the depth and stencil overrides, AddRenderPasses enqueues that same pass
// for each camera, and Execute only reads what was stored. The settings are copied into the pass,
// so a later change shows only after Create runs again. Create has to run before the first
// AddRenderPasses, since the pass is null until then.
AdditionalUIRenderPass::AdditionalUIRenderPass(std::string profilerTag, int renderPassEvent,
                                               const std::vector<std::string>& shaderTags, std::int32_t layerMask,
                                               int clearFlags)
    : ScriptableRenderPass(profilerTag), m_profilerTag(std::move(profilerTag)), m_clearFlag(clearFlags)
{
    // The offset leaves room between the configured event and this pass: an event of 100 gives
    // 102.
    SetRenderPassEvent(renderPassEvent + 2);
    m_filteringSettings.layerMask = layerMask;
    // All 32 bits are set, so rendering layers exclude nothing and layerMask alone does the
    // choosing by layer.
    m_filteringSettings.renderingLayerMask = 0xFFFFFFFFu;
    m_filteringSettings.excludeMotionVectorObjects = false;
    // A list from the settings replaces the three defaults rather than adding to them; to keep a
    // default tag, it must be listed as well.
    if (shaderTags.empty()) {
        m_shaderTagIdList = {std::string(engine::ShaderPasses::FORWARD_TAG),
                             std::string(engine::ShaderPasses::LEGACY_FORWARD_TAG),
                             std::string(engine::ShaderPasses::DEFAULT_UNLIT_TAG)};
    } else {
        m_shaderTagIdList = shaderTags;
    }
}

void AdditionalUIRenderPass::SetDepthState(bool writeEnabled, engine::CompareFunction function)
{
    // The mask tells which parts of the block override the renderers' own state. Adding the bit
    // with OR keeps a stencil override that was set earlier, so the two setters work in either
    // order.
    m_renderStateBlock.mask |= engine::RENDER_STATE_DEPTH;
    m_renderStateBlock.depthState = engine::DepthState{writeEnabled, function};
}

void AdditionalUIRenderPass::SetStencilState(int reference, engine::CompareFunction compareFunction,
                                             engine::StencilOp passOp, engine::StencilOp failOp,
                                             engine::StencilOp zFailOp)
{
    // Starting from the default state gives the fields not set here, such as the read and write
    // masks, their usual values.
    engine::StencilState state = engine::StencilState::Default();
    state.enabled = true;
    state.SetCompareFunction(compareFunction);
    state.SetPassOperation(passOp);
    state.SetFailOperation(failOp);
    state.SetZFailOperation(zFailOp);
    m_renderStateBlock.mask |= engine::RENDER_STATE_STENCIL;
    m_renderStateBlock.stencilReference = reference;
    m_renderStateBlock.stencilState = state;
}

void AdditionalUIRenderPass::Execute(engine::ScriptableRenderContext& context, engine::RenderingData& renderingData)
{
    // Built anew on each call from the stored tags, so nothing carries over from one camera to the
    // next.
    engine::DrawingSettings drawing;
    drawing.shaderTags = m_shaderTagIdList;
    drawing.sorting = engine::SortingCriteria::SortingLayerThenRenderQueue;
    // Borrowed from the pool under the profiler tag; it must go back through Release on every
    // path, so an early return added below would need its own Release.
    engine::CommandBuffer* cmd = engine::CommandBufferPool::Get(m_profilerTag);
    // Colour is never cleared; and the buffer runs after the draw, so this pass still tests against the scene's
    // depth and only the passes after it see the cleared buffer.
    if (m_clearFlag & engine::CLEAR_DEPTH)
        cmd->ClearRenderTarget(true, false);
    // The state block is passed by address and belongs to the pass; with an empty mask it
    // overrides nothing.
    context.DrawRenderers(m_profilerTag, renderingData.cullResults, drawing, m_filteringSettings, &m_renderStateBlock);
    context.ExecuteCommandBuffer(*cmd);
    // Released only after the context has been given its commands; cmd must not be touched from
    // here on.
    engine::CommandBufferPool::Release(cmd);
}

void AdditionalUIRender::FilterSettings::Reflect(engine::FieldList<FilterSettings>& fields)
{
    fields.Add("LayerMask", &FilterSettings::LayerMask).Add("PassNames", &FilterSettings::PassNames);
}

void AdditionalUIRender::AdditionalRenderSettings::Reflect(engine::FieldList<AdditionalRenderSettings>& fields)
{
    // These strings are the keys used in documents. Their spelling, including the mixed capitals,
    // must stay even if a member is renamed.
    fields.Add("passTag", &AdditionalRenderSettings::passTag)
        .Add("Event", &AdditionalRenderSettings::Event)
        .Add("filterSettings", &AdditionalRenderSettings::filterSettings)
        .Add("overrideDepthState", &AdditionalRenderSettings::overrideDepthState)
        .Add("depthCompareFunction", &AdditionalRenderSettings::depthCompareFunction)
        .Add("enableWrite", &AdditionalRenderSettings::enableWrite)
        .Add("stencilSettings", &AdditionalRenderSettings::stencilSettings)
        .Add("clearFlag", &AdditionalRenderSettings::clearFlag);
}

AdditionalUIRender::AdditionalUIRender() = default;

AdditionalUIRender::~AdditionalUIRender() = default;

void AdditionalUIRender::Create()
{
    // Assigning here frees any earlier pass. The new one starts with an empty state block, so an
    // override switched off in the settings is gone after the next Create instead of lingering.
    m_renderObjectsPass = std::make_unique<AdditionalUIRenderPass>(
        settings.passTag, settings.Event, settings.filterSettings.PassNames, settings.filterSettings.LayerMask,
        settings.clearFlag);
    if (settings.overrideDepthState)
        m_renderObjectsPass->SetDepthState(settings.enableWrite, settings.depthCompareFunction);
    const engine::StencilStateData& stencil = settings.stencilSettings;
    // Without this flag the stencil bit stays out of the mask, and the other stencil settings have
    // no effect.
    if (stencil.overrideStencilState) {
        m_renderObjectsPass->SetStencilState(stencil.stencilReference, stencil.stencilCompareFunction,
                                             stencil.passOperation, stencil.failOperation, stencil.zFailOperation);
    }
}

void AdditionalUIRender::AddRenderPasses(engine::ScriptableRenderer& renderer, engine::RenderingData&)
{
    // The renderer gets a raw pointer while this feature keeps ownership, so the pass must stay
    // alive until the renderer has finished with it.
    renderer.EnqueuePass(m_renderObjectsPass.get());
}

void AdditionalUIRender::Reflect(engine::FieldList<AdditionalUIRender>& fields)
{
    fields.Include<engine::RendererFeature>().Add("settings", &AdditionalUIRender::settings);
}

} // namespace Corvane::Render
