// Internal to engine/physics: world-space collider shapes and the exact tests between them.
#pragma once

#include "engine/math.h"

#include <array>
#include <optional>
#include <variant>

namespace engine::detail {

// A segment swept by a sphere; a sphere has a == b.
struct CapsuleShape {
    Vector3 a;
    Vector3 b;
    float radius = 0.0f;
};

// An oriented box: centre, unit axes and half extents along them.
struct BoxShape {
    Vector3 center;
    std::array<Vector3, 3> axes{Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)};
    Vector3 half;
};

using WorldShape = std::variant<CapsuleShape, BoxShape>;

// Where two overlapping shapes touch: a point between them and the direction from the second towards the first.
struct ShapeContact {
    Vector3 point;
    Vector3 normal;
};

struct SweepHit {
    float distance = 0.0f;
    Vector3 point;
    Vector3 normal;
};

Bounds BoundsOf(const WorldShape& shape);
Vector3 CenterOf(const WorldShape& shape);
// The point of the shape nearest `point` (the point itself when inside).
Vector3 ClosestPoint(const WorldShape& shape, const Vector3& point);
// The outward normal of the shape's surface at (or nearest) `point`.
Vector3 SurfaceNormal(const WorldShape& shape, const Vector3& point);
// Set when the shapes overlap or touch.
std::optional<ShapeContact> Contact(const WorldShape& first, const WorldShape& second);
// The first distance along the unit direction, within maxDistance, at which the moving capsule touches the shape.
// A capsule that overlaps it from the start hits at distance 0, with the normal against the direction.
std::optional<SweepHit> Sweep(const CapsuleShape& moving, const Vector3& direction, float maxDistance,
                              const WorldShape& target);

} // namespace engine::detail
