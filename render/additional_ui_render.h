// AdditionalUIRender: a renderer feature that adds one pass to every camera of its renderer, drawing again, late in
// the frame, the renderers of chosen layers and shader pass tags, optionally with depth and stencil overridden and
// the depth buffer cleared.
#pragma once

#include "engine/documents/field_list.h"
#include "engine/pipeline/render_pass.h"
#include "engine/pipeline/renderer_feature.h"
#include "engine/pipeline/scriptable_renderer.h"
#include "engine/pipeline/stencil_state_data.h"
#include "engine/render/render_state.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Corvane::Render {

class AdditionalUIRenderPass final : public engine::ScriptableRenderPass {
public:
    // Placed at renderPassEvent + 2, after the passes at exactly that event. No shader tags means the pipeline's
    // three default ones.
    AdditionalUIRenderPass(std::string profilerTag, int renderPassEvent, const std::vector<std::string>& shaderTags,
                           std::int32_t layerMask, int clearFlags);

    void SetDepthState(bool writeEnabled, engine::CompareFunction function);
    void SetStencilState(int reference, engine::CompareFunction compareFunction, engine::StencilOp passOp,
                         engine::StencilOp failOp, engine::StencilOp zFailOp);

    // Draws the filtered renderers; a Depth clear flag records a depth clear that takes effect after this draw.
    void Execute(engine::ScriptableRenderContext& context, engine::RenderingData& renderingData) override;

    const engine::FilteringSettings& FilteringSettings() const { return m_filteringSettings; }
    const std::vector<std::string>& ShaderTagIdList() const { return m_shaderTagIdList; }
    const engine::RenderStateBlock& RenderStateBlock() const { return m_renderStateBlock; }

private:
    engine::FilteringSettings m_filteringSettings;
    std::string m_profilerTag;
    std::vector<std::string> m_shaderTagIdList;
    engine::RenderStateBlock m_renderStateBlock;
    int m_clearFlag;
};

class AdditionalUIRender final : public engine::RendererFeature {
public:
    struct FilterSettings {
        std::int32_t LayerMask = 0;
        std::vector<std::string> PassNames;
        // "LayerMask", "PassNames".
        static void Reflect(engine::FieldList<FilterSettings>& fields);
    };

    struct AdditionalRenderSettings {
        std::string passTag = "AdditionalUIRender";
        int Event = engine::RenderPassEvent::AfterRenderingPostProcessing;
        FilterSettings filterSettings;
        bool overrideDepthState = false;
        engine::CompareFunction depthCompareFunction = engine::CompareFunction::LessEqual;
        bool enableWrite = true;
        engine::StencilStateData stencilSettings;
        // Clear flags (Color 1, Depth 2, Stencil 4); only Depth is used.
        int clearFlag = engine::CLEAR_NONE;
        // Every field above by its name.
        static void Reflect(engine::FieldList<AdditionalRenderSettings>& fields);
    };

    AdditionalUIRender();
    ~AdditionalUIRender() override;

    // Builds the pass from the settings.
    void Create() override;
    // Enqueues the pass for every camera, every frame.
    void AddRenderPasses(engine::ScriptableRenderer& renderer, engine::RenderingData& renderingData) override;

    AdditionalRenderSettings settings;
    AdditionalUIRenderPass* RenderObjectsPass() const { return m_renderObjectsPass.get(); }

    // The RendererFeature fields and "settings". Registered as "AdditionalUIRender".
    static void Reflect(engine::FieldList<AdditionalUIRender>& fields);

private:
    std::unique_ptr<AdditionalUIRenderPass> m_renderObjectsPass;
};

} // namespace Corvane::Render
