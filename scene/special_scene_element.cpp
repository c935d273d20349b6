// Switching lights and particle systems with their nodes.
#include "scene/special_scene_element.h"

#include "engine/game_object.h"
#include "engine/render/light.h"
#include "engine/render/particle_system.h"
#include "engine/render/particle_system_renderer.h"

namespace Corvane::SceneManagement::SpatialStructure {

// Carries a tree node's visibility over to a light or particle system, picking the switch by the
// stored type and looking the component up again through its reference on each call.
SpecialSceneElement::SpecialSceneElement(SpecialControlFlag type, const engine::Bounds& bounds,
                                         engine::Component* component)
    : m_type(type), m_bounds(bounds), m_component(component)
{
    // A TreeNode starts hidden and ignores a call that asks for its current state, so without this
    // an element in a node not yet shown would keep running.
    SetVisible(false);
}

void SpecialSceneElement::SetVisible(bool visible)
{
    engine::Component* component = m_component.Get();
    if (!component)
        return;
    // Types are compared whole, so None, VisualEffect or a combined value such as 3 changes
    // nothing.
    if (m_type == SpecialControlFlag::Light) {
        if (auto* light = dynamic_cast<engine::Light*>(component))
            light->SetEnabled(visible);
        return;
    }
    if (m_type == SpecialControlFlag::ParticleSystem) {
        if (auto* system = dynamic_cast<engine::ParticleSystem*>(component)) {
            if (visible)
                system->Play();
            else
                system->Stop();
        }
        if (auto* renderer = component->GetGameObject()->GetComponent<engine::ParticleSystemRenderer>())
            renderer->SetEnabled(visible);
    }
}

} // namespace Corvane::SceneManagement::SpatialStructure
