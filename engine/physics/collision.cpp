// Collision and hit records: the other side's rigid body, object and transform.
#include "engine/physics/collision.h"

#include "engine/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace engine {

// Finds the body, object and transform behind a reported collision or ray hit by going through the
// weak collider handle at each call. Nothing found is kept, so the answer reflects the hierarchy
// at the time of asking, and a collider destroyed since the report yields null.
Collision::Collision(Collider* other, ContactPoint contact) : m_collider(other), m_contacts{std::move(contact)} {}

Rigidbody* Collision::GetRigidbody() const
{
    const Collider* collider = m_collider.Get();
    // Null can mean that the collider is gone or that it is static.
    return collider ? collider->GetAttachedRigidbody() : nullptr;
}

GameObject* Collision::GetGameObject() const
{
    const Collider* collider = m_collider.Get();
    return collider ? collider->GetGameObject() : nullptr;
}

Transform* Collision::GetTransform() const
{
    const Collider* collider = m_collider.Get();
    return collider ? collider->GetTransform() : nullptr;
}

Rigidbody* RaycastHit::GetRigidbody() const
{
    const Collider* found = collider.Get();
    return found ? found->GetAttachedRigidbody() : nullptr;
}

Transform* RaycastHit::GetTransform() const
{
    const Collider* found = collider.Get();
    return found ? found->GetTransform() : nullptr;
}

} // namespace engine
