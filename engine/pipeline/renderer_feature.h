// A renderer feature: a settings object in a renderer's list that the pipeline creates when the renderer loads and
// asks, for every camera and frame, to add its passes.
#pragma once

#include "engine/documents/field_list.h"
#include "engine/documents/scriptable_object.h"
#include "engine/pipeline/rendering_data.h"

namespace engine {

class ScriptableRenderer;

class RendererFeature : public ScriptableObject {
public:
    ~RendererFeature() override;

    // An inactive feature adds no passes.
    bool IsActive() const { return m_active; }
    void SetActive(bool active) { m_active = active; }

    // Builds the feature's passes from its settings: when the renderer loads it, and whenever the renderer data is
    // marked changed.
    virtual void Create() = 0;
    virtual void AddRenderPasses(ScriptableRenderer& renderer, RenderingData& renderingData) = 0;

    // "active".
    static void Reflect(FieldList<RendererFeature>& fields);

protected:
    RendererFeature();

private:
    bool m_active = true;
};

} // namespace engine
