// Which handlers count: those the frame loop would call too.
#include "engine/events/execute_events.h"

#include "engine/behaviour.h"
#include "engine/world.h"

namespace engine {

bool ExecuteEvents::IsLiveHandler(const Component* component)
{
    if (!component || component->IsDestroyed())
        return false;
    // A behaviour's liveness comes from BehaviourAccess alone; the scene and activity test below
    // serves only the other components.
    if (const auto* behaviour = dynamic_cast<const Behaviour*>(component))
        return detail::BehaviourAccess::IsLive(*behaviour);
    // An object made by GameObject::CreateDetached starts with its active flag true, so the null
    // scene is what rules it out.
    const GameObject* object = component->GetGameObject();
    return object->GetScene() && object->IsActiveInHierarchy();
}

GameObject* ExecuteEvents::Parent(const GameObject& object)
{
    Transform* parent = object.GetTransform()->GetParent();
    return parent ? parent->GetGameObject() : nullptr;
}

} // namespace engine
