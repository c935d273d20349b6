// The settings of the configurable render pipeline: its renderers, the default one, and the shadow settings. As
// the active pipeline it renders every base camera with its stack of overlays through the camera's renderer.
#pragma once

#include "engine/documents/field_list.h"
#include "engine/pipeline/renderer_data.h"
#include "engine/pipeline/scriptable_renderer.h"
#include "engine/render/render_pipeline_asset.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace engine {

class ConfigurablePipelineAsset final : public RenderPipelineAsset {
public:
    ConfigurablePipelineAsset();
    ~ConfigurablePipelineAsset() override;

    // Stored as given: limits are for the shadow pass, which the stand-in does not run.
    int GetShadowCascadeCount() const { return m_shadowCascadeCount; }
    void SetShadowCascadeCount(int count) { m_shadowCascadeCount = count; }
    float GetShadowDistance() const { return m_shadowDistance; }
    void SetShadowDistance(float distance) { m_shadowDistance = distance; }

    std::size_t GetRendererCount() const { return m_renderers.size(); }
    // Null outside the list or for an entry whose data is gone.
    RendererData* GetRendererData(int index) const;
    void AddRendererData(RendererData* data);
    int GetDefaultRendererIndex() const { return m_defaultRendererIndex; }
    void SetDefaultRendererIndex(int index) { m_defaultRendererIndex = index; }

    void Render(std::span<Camera* const> cameras, FrameRecord& record) override;

    // "shadowCascadeCount", "shadowDistance", "renderers" ([{"guid": g} or {"key": k}, ...]), "defaultRendererIndex".
    // Registered as "ConfigurablePipelineAsset".
    static void Reflect(FieldList<ConfigurablePipelineAsset>& fields);

private:
    // The renderer a camera uses: its data's index when the list has it, else the default (warned once per index).
    ScriptableRenderer* RendererFor(Camera& camera, int& rendererIndex);
    ScriptableRenderer* RendererAt(int index);
    void RenderStack(const std::vector<Camera*>& stack, FrameRecord& record,
                     const std::vector<Renderer*>& visible);

    int m_shadowCascadeCount = 4;
    float m_shadowDistance = 50.0f;
    std::vector<Ref<RendererData>> m_renderers;
    int m_defaultRendererIndex = 0;
    // One renderer per renderer data, made when first used; keyed by the data's instance id.
    std::map<std::int64_t, std::unique_ptr<ScriptableRenderer>> m_renderersMade;
};

} // namespace engine
