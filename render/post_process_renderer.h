// PostProcessRenderer: the base of post-processing renderer features. It decides per camera and frame whether the
// feature's pass runs and leaves the pass and its settings to the subclass.
#pragma once

#include "engine/documents/field_list.h"
#include "engine/pipeline/render_pass.h"
#include "engine/pipeline/renderer_feature.h"
#include "engine/pipeline/scriptable_renderer.h"

#include <string>

namespace Corvane::Render {

class PostProcessRenderer : public engine::RendererFeature {
public:
    struct Settings {
        std::string PassTag;
        bool ActiveInSceneView = false;
        bool BlitToSource = false;
        // "PassTag", "ActiveInSceneView", "BlitToSource".
        static void Reflect(engine::FieldList<Settings>& fields);
    };

    ~PostProcessRenderer() override;

    virtual engine::ScriptableRenderPass* RenderPass() = 0;
    virtual Settings& RendererSettings() = 0;
    // Readies the pass for this camera before it is enqueued.
    virtual void PreparePass(engine::ScriptableRenderer& renderer, engine::RenderingData& renderingData) = 0;

    // Nothing for the editor's scene view unless ActiveInSceneView, nothing for a camera with post-processing off that
    // renders to the screen; otherwise PreparePass, then the pass is enqueued.
    void AddRenderPasses(engine::ScriptableRenderer& renderer, engine::RenderingData& renderingData) final;

protected:
    PostProcessRenderer();
};

} // namespace Corvane::Render
