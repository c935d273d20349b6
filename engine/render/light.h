// Light: a light source of a kind and range; switching it is enabling or disabling the component.
#pragma once

#include "engine/behaviour.h"
#include "engine/documents/field_list.h"
#include "engine/math.h"

namespace engine {

enum class LightType { Spot = 0, Directional = 1, Point = 2, Rectangle = 3, Disc = 4 };

class Light final : public Behaviour {
public:
    Light();
    ~Light() override;

    LightType GetType() const { return m_type; }
    void SetType(LightType type) { m_type = type; }
    // The area kinds: rectangle and disc.
    bool IsAreaLight() const { return m_type == LightType::Rectangle || m_type == LightType::Disc; }
    float GetRange() const { return m_range; }
    void SetRange(float range) { m_range = range; }
    const Color& GetColor() const { return m_color; }
    void SetColor(const Color& color) { m_color = color; }
    float GetIntensity() const { return m_intensity; }
    void SetIntensity(float intensity) { m_intensity = intensity; }

    // "type" (0 Spot, 1 Directional, 2 Point, 3 Rectangle, 4 Disc), "range", "color", "intensity". Registered as
    // "Light".
    static void Reflect(FieldList<Light>& fields);

private:
    LightType m_type = LightType::Point;
    float m_range = 10.0f;
    Color m_color = Color::White();
    float m_intensity = 1.0f;
};

} // namespace engine
