// Colliders: their registry, their world shapes and the single-collider queries.
#include "engine/physics/collider.h"

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/physics/collider_registry.h"
#include "engine/physics/rigidbody.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Keeps a list of the 3D colliders and turns each one's local settings into a world shape.
// Constructors add to the list and destructors remove from it; the contact step walks it, skips
// colliders that are not live and asks the others for their shape. Shapes are computed from the
// transform at each call and not stored, so a moved or rescaled object needs no update here.
std::vector<Collider*>& Registry()
{
    // Never freed: objects that the world frees at exit leave it from their destructors.
    static auto* const colliders = new std::vector<Collider*>();
    return *colliders;
}

float MaxAbs(float a, float b) { return std::max(std::abs(a), std::abs(b)); }

} // namespace

namespace detail {

const std::vector<Collider*>& Colliders() { return Registry(); }

} // namespace detail

Collider::Collider()
{
    // A function-local static is initialised once, so the first collider made registers the
    // contact step and later ones do not add it again.
    static const CallbackToken step = Engine::AddPhysics([] { detail::RunContactStep(); });
    (void)step;
    // Object has already drawn its id, so appending keeps ids rising along the list. The contact
    // step merges its pairs in id order and depends on this.
    Registry().push_back(this);
}

Collider::~Collider() { std::erase(Registry(), this); }

bool Collider::IsLive() const
{
    const GameObject* object = GetGameObject();
    return m_enabled && !IsDestroyed() && object->GetScene() && object->IsActiveInHierarchy();
}

Rigidbody* Collider::GetAttachedRigidbody() const { return GetGameObject()->GetComponentInParent<Rigidbody>(true); }

void Collider::Reflect(FieldList<Collider>& fields) { fields.Add("isTrigger", &Collider::m_isTrigger); }

BoxCollider::BoxCollider() = default;

BoxCollider::~BoxCollider() = default;

detail::WorldShape BoxCollider::GetWorldShape() const
{
    const Transform* transform = GetTransform();
    const Vector3 scale = transform->GetLossyScale();
    detail::BoxShape box;
    box.center = transform->TransformPoint(m_center);
    box.axes = {transform->TransformDirection(Vector3(1, 0, 0)), transform->TransformDirection(Vector3(0, 1, 0)),
                transform->TransformDirection(Vector3(0, 0, 1))};
    // The absolute value keeps half extents positive under a mirrored scale: size 2 with scale -3
    // gives -6, then 6, then 3.
    box.half = Vector3(glm::abs(glm::vec3(Vector3::Scale(m_size, scale)))) * 0.5f;
    return box;
}

void BoxCollider::Reflect(FieldList<BoxCollider>& fields)
{
    fields.Include<Collider>().Add("center", &BoxCollider::m_center).Add("size", &BoxCollider::m_size);
}

SphereCollider::SphereCollider() = default;

SphereCollider::~SphereCollider() = default;

detail::WorldShape SphereCollider::GetWorldShape() const
{
    const Transform* transform = GetTransform();
    const Vector3 scale = transform->GetLossyScale();
    const Vector3 center = transform->TransformPoint(m_center);
    // A sphere is a capsule whose two ends coincide. Radius 0.5 under scale (1, -3, 2) becomes
    // 1.5.
    return detail::CapsuleShape{center, center, m_radius * std::max(MaxAbs(scale.x, scale.y), std::abs(scale.z))};
}

void SphereCollider::Reflect(FieldList<SphereCollider>& fields)
{
    fields.Include<Collider>().Add("center", &SphereCollider::m_center).Add("radius", &SphereCollider::m_radius);
}

CapsuleCollider::CapsuleCollider() = default;

CapsuleCollider::~CapsuleCollider() = default;

detail::WorldShape CapsuleCollider::GetWorldShape() const
{
    const Transform* transform = GetTransform();
    const Vector3 scale = transform->GetLossyScale();
    // The direction can be set to any int, and it indexes vectors below, so 5 is taken as 2 and -1
    // as 0.
    const int axis = std::clamp(m_direction, 0, 2);
    Vector3 local;
    local[axis] = 1.0f;
    // The two other axes, wrapping round: for axis 1 these are 2 and 0.
    const float across = MaxAbs(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
    const float radius = m_radius * across;
    // Half the distance between the cap centres. Height 2 and radius 0.5 at scale 1 give 0.5, so
    // core and caps together span 2 again. Height 0.8 would give -0.1; the floor of 0 makes it a
    // sphere of radius 0.5.
    const float halfCore = std::max(m_height * 0.5f * std::abs(scale[axis]) - radius, 0.0f);
    const Vector3 center = transform->TransformPoint(m_center);
    const Vector3 along = transform->TransformDirection(local) * halfCore;
    return detail::CapsuleShape{center - along, center + along, radius};
}

void CapsuleCollider::Reflect(FieldList<CapsuleCollider>& fields)
{
    fields.Include<Collider>()
        .Add("center", &CapsuleCollider::m_center)
        .Add("radius", &CapsuleCollider::m_radius)
        .Add("height", &CapsuleCollider::m_height)
        .Add("direction", &CapsuleCollider::m_direction);
}

} // namespace engine
