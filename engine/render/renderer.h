// Renderer: the base of components that draw, with an enabled flag and a shared material.
#pragma once

#include "engine/documents/field_list.h"
#include "engine/assets/material.h"
#include "engine/component.h"

#include <memory>

namespace engine {

class Renderer : public Component {
public:
    ~Renderer() override;

    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    Material* GetSharedMaterial() const { return m_sharedMaterial.Get(); }
    void SetSharedMaterial(Material* material) { m_sharedMaterial = Ref<Material>(material); }
    // The renderer's own material: on first use a copy of the shared one (a new default material when there is
    // none), which then becomes the shared one too, so other renderers sharing the original are untouched. The
    // renderer owns the copy. Once another shared material is set, the next call copies that one instead.
    Material* GetMaterial();

    // "sharedMaterial"; "enabled" is the component's own flag in documents.
    static void Reflect(FieldList<Renderer>& fields);

protected:
    Renderer();

private:
    bool m_enabled = true;
    Ref<Material> m_sharedMaterial;
    std::unique_ptr<Material> m_ownMaterial;
};

} // namespace engine
