// Graphic: the base of drawable UI elements, with a colour, an optional material and a raycast-target flag.
#pragma once

#include "engine/documents/field_list.h"
#include "engine/assets/material.h"
#include "engine/behaviour.h"
#include "engine/math.h"

namespace engine {

class Graphic : public Behaviour {
public:
    ~Graphic() override;

    const Color& GetColor() const { return m_color; }
    void SetColor(const Color& color) { m_color = color; }
    // Null means the default UI material.
    Material* GetMaterial() const { return m_material.Get(); }
    void SetMaterial(Material* material) { m_material = Ref<Material>(material); }
    bool IsRaycastTarget() const { return m_raycastTarget; }
    void SetRaycastTarget(bool target) { m_raycastTarget = target; }

    // "color", "material", "raycastTarget".
    static void Reflect(FieldList<Graphic>& fields);

protected:
    Graphic();

private:
    Color m_color = Color::White();
    Ref<Material> m_material;
    bool m_raycastTarget = true;
};

} // namespace engine
