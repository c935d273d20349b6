// SpecialSceneElement: a light or particle system below a spatial structure that is switched on and off with the
// tree node that holds it.
#pragma once

#include "engine/component.h"
#include "engine/math.h"

namespace Corvane::SceneManagement::SpatialStructure {

// Which special elements a structure collects; flags.
enum class SpecialControlFlag : int { None = 0, ParticleSystem = 1, Light = 2, VisualEffect = 4 };

inline bool HasFlag(SpecialControlFlag flags, SpecialControlFlag flag)
{
    return (static_cast<int>(flags) & static_cast<int>(flag)) != 0;
}

class SpecialSceneElement {
public:
    // Hidden at once.
    SpecialSceneElement(SpecialControlFlag type, const engine::Bounds& bounds, engine::Component* component);

    SpecialControlFlag Type() const { return m_type; }
    const engine::Bounds& Bounds() const { return m_bounds; }
    engine::Component* Component() const { return m_component.Get(); }

    // A light is enabled or disabled; a particle system is played or stopped, then its renderer enabled or disabled.
    // A component that is gone is left alone.
    void SetVisible(bool visible);

private:
    SpecialControlFlag m_type;
    engine::Bounds m_bounds;
    engine::Ref<engine::Component> m_component;
};

} // namespace Corvane::SceneManagement::SpatialStructure
