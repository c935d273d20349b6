// The settings of one renderer of the configurable pipeline: its features, in order, and the layers its own opaque
// and transparent passes draw.
#pragma once

#include "engine/documents/field_list.h"
#include "engine/documents/owned_object_field.h"
#include "engine/documents/scriptable_object.h"
#include "engine/pipeline/renderer_feature.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace engine {

class RendererData final : public ScriptableObject {
public:
    RendererData();
    ~RendererData() override;

    const std::vector<std::unique_ptr<RendererFeature>>& GetFeatures() const { return m_features; }
    // The first feature of that name; null when there is none.
    RendererFeature* FindFeature(std::string_view name) const;
    template <typename T>
    T* AddFeature(std::string name)
    {
        auto feature = std::make_unique<T>();
        feature->SetName(std::move(name));
        T* added = feature.get();
        m_features.push_back(std::move(feature));
        SetDirty();
        return added;
    }

    std::int32_t GetOpaqueLayerMask() const { return m_opaqueLayerMask; }
    void SetOpaqueLayerMask(std::int32_t mask) { m_opaqueLayerMask = mask; }
    std::int32_t GetTransparentLayerMask() const { return m_transparentLayerMask; }
    void SetTransparentLayerMask(std::int32_t mask) { m_transparentLayerMask = mask; }

    // Asks the pipeline to create the features again before the next camera it renders with this data.
    void SetDirty() { ++m_version; }
    std::uint64_t GetVersion() const { return m_version; }

    // "features": [{"type": "<feature class>", "name": s, "active": b, <its settings>...}], "opaqueLayerMask",
    // "transparentLayerMask". Registered as "RendererData".
    static void Reflect(FieldList<RendererData>& fields);

private:
    std::vector<std::unique_ptr<RendererFeature>> m_features;
    std::int32_t m_opaqueLayerMask = -1;
    std::int32_t m_transparentLayerMask = -1;
    std::uint64_t m_version = 1;
};

} // namespace engine
