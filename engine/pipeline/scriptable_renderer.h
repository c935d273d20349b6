// One renderer of the configurable pipeline, made from its renderer data: for each camera it queues its own passes
// and those its features add, sorts them by pass event and runs them.
#pragma once

#include "engine/pipeline/render_pass.h"
#include "engine/pipeline/renderer_data.h"
#include "engine/render/draw_record.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class ScriptableRenderer {
public:
    // Creates every feature of the data.
    explicit ScriptableRenderer(RendererData& data);
    ~ScriptableRenderer();
    ScriptableRenderer(const ScriptableRenderer&) = delete;
    ScriptableRenderer& operator=(const ScriptableRenderer&) = delete;

    RendererData* GetData() const { return m_data.Get(); }
    // Creates the features again when the data was marked changed since they were created.
    void RefreshFeatures();

    // Queues a pass for the camera being rendered; a null pass is ignored.
    void EnqueuePass(ScriptableRenderPass* pass);
    // Renders one camera into `frame`. The passes that ran are added to `stackPasses` (each once), for the end of
    // the camera stack.
    void RenderCamera(RenderingData& renderingData, CameraFrame& frame, const FrameRecord& record,
                      std::vector<ScriptableRenderPass*>& stackPasses);

private:
    class DrawObjectsPass;
    class PostProcessPass;

    void CreateFeatures();

    Ref<RendererData> m_data;
    std::uint64_t m_createdVersion = 0;
    std::unique_ptr<DrawObjectsPass> m_opaquePass;
    std::unique_ptr<DrawObjectsPass> m_transparentPass;
    std::unique_ptr<PostProcessPass> m_postProcessPass;
    std::vector<ScriptableRenderPass*> m_activeQueue;
};

} // namespace engine
