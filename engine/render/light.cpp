// Lights: kind, range, colour and intensity.
#include "engine/render/light.h"

namespace engine {

Light::Light() = default;

Light::~Light() = default;

void Light::Reflect(FieldList<Light>& fields)
{
    fields.Add("type", &Light::m_type)
        .Add("range", &Light::m_range)
        .Add("color", &Light::m_color)
        .Add("intensity", &Light::m_intensity);
}

} // namespace engine
