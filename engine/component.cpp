// Components: naming through the owner, and removal from it.
#include "engine/component.h"

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/world.h"

#include <fmt/format.h>

#include <algorithm>

namespace engine {

// Gives a component its owner's name and transform, and takes it out of the owner's list when it
// is destroyed. Without an owner, the name falls back to the component's own and the transform is
// null. Destruction marks the component first, then moves its ownership out of the list, and
// either parks it in the world's graveyard or tears it down at once.
Component::Component() : Object(std::string()) {}

Component::~Component() = default;

Transform* Component::GetTransform() const { return m_gameObject ? m_gameObject->GetTransform() : nullptr; }

const std::string& Component::GetName() const { return m_gameObject ? m_gameObject->GetName() : Object::GetName(); }

void Component::SetName(std::string name)
{
    if (m_gameObject)
        m_gameObject->SetName(std::move(name));
    else
        Object::SetName(std::move(name));
}

void Component::OnDestroyRequested(bool immediate)
{
    if (!m_gameObject) {
        MarkDestroyed();
        return;
    }
    if (m_gameObject->GetTransform() == this) {
        Log::Error(fmt::format("The transform of '{0}' cannot be destroyed; destroy the object instead.", GetName()));
        return;
    }
    MarkDestroyed();
    auto& components = m_gameObject->m_components;
    auto found = std::find_if(components.begin(), components.end(),
                              [this](const auto& entry) { return entry.get() == this; });
    if (found == components.end())
        return;
    std::unique_ptr<Component> self = std::move(*found);
    components.erase(found);
    if (!immediate || detail::IsTearingDown()) {
        detail::GetWorld().graveyard.push_back(std::move(self));
        return;
    }
    // The local self still owns this component and frees it on return, so no member may be touched
    // after this call.
    OnTearDown();
}

} // namespace engine
