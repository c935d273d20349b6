// Renderer: the base of components that draw, with an enabled flag, shared materials, shadow settings and the
// values the pipeline filters and sorts by.
#pragma once

#include "engine/documents/field_list.h"
#include "engine/assets/material.h"
#include "engine/component.h"
#include "engine/math.h"

#include <cstdint>
#include <vector>

#include <memory>

namespace engine {

enum class ShadowCastingMode { Off = 0, On = 1, TwoSided = 2, ShadowsOnly = 3 };

class Renderer : public Component {
public:
    ~Renderer() override;

    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    // Enabled, and its object active in the hierarchy.
    bool IsVisibleToCameras() const;
    // The renderer's own material: on first use a copy of the first shared one (a new default material when there is
    // none), which then becomes the first shared one too, so other renderers sharing the original are untouched. The
    // renderer owns the copy. Once another shared material is set, the next call copies that one instead.
    Material* GetMaterial();

    // The first of the shared materials (null when there is none); setting it replaces the first.
    Material* GetSharedMaterial() const;
    void SetSharedMaterial(Material* material);
    // One per submesh; entries may read null once their material is gone.
    std::vector<Material*> GetSharedMaterials() const;
    void SetSharedMaterials(const std::vector<Material*>& materials);
    std::size_t GetSharedMaterialCount() const { return m_sharedMaterials.size(); }

    ShadowCastingMode GetShadowCastingMode() const { return m_shadowCastingMode; }
    void SetShadowCastingMode(ShadowCastingMode mode) { m_shadowCastingMode = mode; }
    bool GetReceiveShadows() const { return m_receiveShadows; }
    void SetReceiveShadows(bool receive) { m_receiveShadows = receive; }

    std::uint32_t GetRenderingLayerMask() const { return m_renderingLayerMask; }
    void SetRenderingLayerMask(std::uint32_t mask) { m_renderingLayerMask = mask; }
    int GetSortingLayer() const { return m_sortingLayer; }
    void SetSortingLayer(int layer) { m_sortingLayer = layer; }
    bool HasMotionVectors() const { return m_motionVectors; }
    void SetMotionVectors(bool motionVectors) { m_motionVectors = motionVectors; }

    // The box it covers in the world; a renderer with no shape of its own covers a point at its position.
    virtual Bounds GetBounds() const;
    Matrix4x4 GetLocalToWorldMatrix() const;

    // "sharedMaterials", "shadowCastingMode" (0 Off, 1 On, 2 TwoSided, 3 ShadowsOnly), "receiveShadows",
    // "renderingLayerMask", "sortingLayer", "motionVectors"; "enabled" is the component's own flag in documents.
    static void Reflect(FieldList<Renderer>& fields);

protected:
    Renderer();

private:
    bool m_enabled = true;
    std::vector<Ref<Material>> m_sharedMaterials;
    ShadowCastingMode m_shadowCastingMode = ShadowCastingMode::On;
    bool m_receiveShadows = true;
    std::uint32_t m_renderingLayerMask = 1;
    int m_sortingLayer = 0;
    bool m_motionVectors = false;
    std::unique_ptr<Material> m_ownMaterial;
};

// A box that holds `local` after `matrix` has placed it: the box around its eight transformed corners.
Bounds TransformBounds(const Matrix4x4& matrix, const Bounds& local);

} // namespace engine
