// What collision callbacks and physics queries report: contacts, collisions and ray hits.
#pragma once

#include "engine/math.h"
#include "engine/object.h"

#include <vector>

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

// Trigger colliders in queries: as Physics::GetQueriesHitTriggers says, never, or always.
enum class QueryTriggerInteraction { UseGlobal = 0, Ignore = 1, Collide = 2 };

struct ContactPoint {
    Vector3 point;
    // From the other collider towards this one.
    Vector3 normal;
    // Overlapping shapes report 0: there is no penetration depth.
    float separation = 0.0f;
    Ref<Collider> thisCollider;
    Ref<Collider> otherCollider;
};

// One collision seen from one of its two sides: everything names the other side; one contact point.
class Collision {
public:
    Collision(Collider* other, ContactPoint contact);

    Collider* GetCollider() const { return m_collider.Get(); }
    // The other collider's rigid body (on its object or a parent), or null.
    Rigidbody* GetRigidbody() const;
    GameObject* GetGameObject() const;
    Transform* GetTransform() const;
    int GetContactCount() const { return static_cast<int>(m_contacts.size()); }
    const ContactPoint& GetContact(int index) const { return m_contacts.at(static_cast<std::size_t>(index)); }
    const std::vector<ContactPoint>& GetContacts() const { return m_contacts; }

private:
    Ref<Collider> m_collider;
    std::vector<ContactPoint> m_contacts;
};

struct RaycastHit {
    Ref<Collider> collider;
    Vector3 point;
    // The surface's outward normal at the point (against the cast for shapes overlapping at its start).
    Vector3 normal;
    float distance = 0.0f;

    Collider* GetCollider() const { return collider.Get(); }
    Rigidbody* GetRigidbody() const;
    Transform* GetTransform() const;
};

} // namespace engine
