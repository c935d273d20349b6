// Graphic: colour, material and raycast flag of UI elements.
#include "engine/ui/graphic.h"

namespace engine {

Graphic::Graphic() = default;

Graphic::~Graphic() = default;

void Graphic::Reflect(FieldList<Graphic>& fields)
{
    fields.Add("color", &Graphic::m_color)
        .Add("material", &Graphic::m_material)
        .Add("raycastTarget", &Graphic::m_raycastTarget);
}

} // namespace engine
