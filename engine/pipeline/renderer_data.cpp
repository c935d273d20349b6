// Renderer features and renderer data.
#include "engine/pipeline/renderer_data.h"

namespace engine {

// Finds a renderer's features by name and ties the document field names of features and renderer
// data to their members.
RendererFeature::RendererFeature() = default;

RendererFeature::~RendererFeature() = default;

void RendererFeature::Reflect(FieldList<RendererFeature>& fields) { fields.Add("active", &RendererFeature::m_active); }

RendererData::RendererData() = default;

RendererData::~RendererData() = default;

RendererFeature* RendererData::FindFeature(std::string_view name) const
{
    for (const auto& feature : m_features) {
        // Empty entries are skipped, and with duplicate names the first in list order wins. The
        // list keeps ownership, so the returned pointer lasts only as long as the feature stays in
        // it.
        if (feature && feature->GetName() == name)
            return feature.get();
    }
    return nullptr;
}

void RendererData::Reflect(FieldList<RendererData>& fields)
{
    fields.Add("features", &RendererData::m_features)
        .Add("opaqueLayerMask", &RendererData::m_opaqueLayerMask)
        .Add("transparentLayerMask", &RendererData::m_transparentLayerMask);
}

} // namespace engine
