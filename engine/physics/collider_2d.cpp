// 2D colliders and the point overlap queries over them.
#include "engine/physics/collider_2d.h"

#include "engine/game_object.h"
#include "engine/physics/physics_2d.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace engine {

namespace {

// Answers which 2D colliders cover a world point. Colliders enter a shared list when constructed
// and leave it when destroyed; a query walks that list in creation order and tests liveness, then
// the layer mask, then the shape. Boxes are tested in local space through ToLocal, circles in
// world space.
std::vector<Collider2D*>& Registry()
{
    // Never freed: objects that the world frees at exit leave it from their destructors.
    static auto* const colliders = new std::vector<Collider2D*>();
    return *colliders;
}

bool InMask(const Collider2D& collider, int layerMask)
{
    const int layer = collider.GetGameObject()->GetLayer();
    // The range test comes first because shifting by a negative count or by 32 or more is
    // undefined. Layer 3 tests bit value 8, and a mask of -1 accepts all 32 layers.
    return layer >= 0 && layer < 32 && (static_cast<std::uint32_t>(layerMask) & (1u << layer)) != 0;
}

} // namespace

Collider2D::Collider2D() { Registry().push_back(this); }

Collider2D::~Collider2D() { std::erase(Registry(), this); }

bool Collider2D::IsLive() const
{
    const GameObject* object = GetGameObject();
    return m_enabled && !IsDestroyed() && object->GetScene() && object->IsActiveInHierarchy();
}

Vector2 Collider2D::ToLocal(const Vector2& point) const
{
    const Transform* transform = GetTransform();
    // The query has no depth, so the point borrows the object's own z before it is taken into
    // local space. The offset is subtracted afterwards, in local units.
    const Vector3 local = transform->InverseTransformPoint(Vector3(point.x, point.y, transform->GetPosition().z));
    return Vector2(local.x, local.y) - m_offset;
}

void Collider2D::Reflect(FieldList<Collider2D>& fields)
{
    fields.Add("isTrigger", &Collider2D::m_isTrigger).Add("offset", &Collider2D::m_offset);
}

BoxCollider2D::BoxCollider2D() = default;

BoxCollider2D::~BoxCollider2D() = default;

bool BoxCollider2D::OverlapPoint(const Vector2& point) const
{
    const Vector2 local = ToLocal(point);
    // Half the size on either side of the centre: size (2, 1) accepts x from -1 to 1 and y from
    // -0.5 to 0.5.
    return std::abs(local.x) <= m_size.x * 0.5f && std::abs(local.y) <= m_size.y * 0.5f;
}

void BoxCollider2D::Reflect(FieldList<BoxCollider2D>& fields)
{
    fields.Include<Collider2D>().Add("size", &BoxCollider2D::m_size);
}

CircleCollider2D::CircleCollider2D() = default;

CircleCollider2D::~CircleCollider2D() = default;

bool CircleCollider2D::OverlapPoint(const Vector2& point) const
{
    const Transform* transform = GetTransform();
    const Vector3 scale = transform->GetLossyScale();
    const Vector3 center = transform->TransformPoint(Vector3(GetOffset().x, GetOffset().y, 0.0f));
    // Measuring in world units with one radius keeps the shape round under uneven scale: radius
    // 0.5 with scale (2, 1) reaches 1 in every direction.
    const float radius = m_radius * std::max(std::abs(scale.x), std::abs(scale.y));
    return Vector2::Distance(Vector2(center.x, center.y), point) <= radius;
}

void CircleCollider2D::Reflect(FieldList<CircleCollider2D>& fields)
{
    fields.Include<Collider2D>().Add("radius", &CircleCollider2D::m_radius);
}

Collider2D* Physics2D::OverlapPoint(const Vector2& point, int layerMask)
{
    Collider2D* found = nullptr;
    // With one slot the search ends at the first match, which is the earliest created collider,
    // not the nearest.
    return OverlapPointNonAlloc(point, std::span<Collider2D*>(&found, 1), layerMask) > 0 ? found : nullptr;
}

int Physics2D::OverlapPointNonAlloc(const Vector2& point, std::span<Collider2D*> results, int layerMask)
{
    std::size_t count = 0;
    for (Collider2D* collider : Registry()) {
        // Tested before writing, so an empty span returns 0 and further matches are dropped once
        // the span is full. Slots past the returned count keep their old contents.
        if (count == results.size())
            break;
        if (collider->IsLive() && InMask(*collider, layerMask) && collider->OverlapPoint(point))
            results[count++] = collider;
    }
    return static_cast<int>(count);
}

} // namespace engine
