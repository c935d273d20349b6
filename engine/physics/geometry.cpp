// Shape tests by closest points: segment-segment and segment-box distances are exact, box-box overlap uses the
// separating axes, sweeps search the (convex) distance along the path.
#include "engine/physics/geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace engine::detail {

namespace {

// Answers three questions about world-space capsules and boxes: whether two shapes touch, where
// they touch, and how far a capsule can move before it does. A capsule is reduced to its core
// segment, so its tests become a closest-point search whose distance is then compared with the
// radii. Sweep first rejects shapes far from the path and reports a starting overlap, and only
// then lets FirstTouch solve for the distance. That order matters, because the solvers expect a
// start that is clear of the target. TOUCH is the slack, in world units, within which shapes count
// as touching.
constexpr float TOUCH = 1e-5f;
constexpr int SEARCH_STEPS = 64;

// The distance is between the two points themselves, with no radius taken off; callers subtract
// the radii.
struct Closest {
    Vector3 onFirst;
    Vector3 onSecond;
    float distance;
};

// Projects p onto the line through a and b and clamps the fraction to 0..1, so points past an end
// give that end.
Vector3 PointOnSegment(const Vector3& a, const Vector3& b, const Vector3& p)
{
    const Vector3 ab = b - a;
    // This is the squared length, which turns the dot product below into a fraction of ab. With ab
    // = (4,0,0) and p - a = (1,2,0) it is 4 / 16 = 0.25. Zero means a equals b and would divide by
    // zero.
    const float length = Vector3::Dot(ab, ab);
    if (length <= 0.0f)
        return a;
    return a + ab * std::clamp(Vector3::Dot(p - a, ab) / length, 0.0f, 1.0f);
}

// Closest points of two segments (the standard clamped solution).
Closest SegmentSegment(const Vector3& p1, const Vector3& q1, const Vector3& p2, const Vector3& q2)
{
    const Vector3 d1 = q1 - p1;
    const Vector3 d2 = q2 - p2;
    const Vector3 r = p1 - p2;
    const float a = Vector3::Dot(d1, d1);
    const float e = Vector3::Dot(d2, d2);
    const float f = Vector3::Dot(d2, r);
    float s = 0.0f;
    float t = 0.0f;
    // Squared lengths this small are treated as points, because dividing by a or e would blow up.
    // Each degenerate case keeps the fraction of its point at 0.
    if (a <= 1e-12f && e <= 1e-12f) {
        s = t = 0.0f;
    } else if (a <= 1e-12f) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = Vector3::Dot(d1, r);
        if (e <= 1e-12f) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = Vector3::Dot(d1, d2);
            const float denominator = a * e - b * b;
            // Parallel segments make the denominator vanish. Any s then serves as a start, so 0 is
            // taken and t is worked out from it.
            s = denominator > 1e-12f ? std::clamp((b * f - c * e) / denominator, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            // When t leaves 0..1 it is pinned to an end of the second segment and s has to be
            // solved again for that end. From (0,0,0)-(2,0,0) to (3,1,0)-(3,3,0), t comes out as
            // -0.5, becomes 0, and s = 6 / 4 is clamped to 1, giving the points (2,0,0) and
            // (3,1,0).
            if (t < 0.0f) {
                t = 0.0f;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    const Vector3 onFirst = p1 + d1 * s;
    const Vector3 onSecond = p2 + d2 * t;
    return {onFirst, onSecond, Vector3::Distance(onFirst, onSecond)};
}

// Dot products with the axes give box coordinates without a matrix inverse. This relies on the
// axes being unit length and perpendicular, and FromBox undoes it under the same condition.
Vector3 ToBox(const BoxShape& box, const Vector3& world)
{
    const Vector3 d = world - box.center;
    return Vector3(Vector3::Dot(d, box.axes[0]), Vector3::Dot(d, box.axes[1]), Vector3::Dot(d, box.axes[2]));
}

Vector3 FromBox(const BoxShape& box, const Vector3& local)
{
    return box.center + box.axes[0] * local.x + box.axes[1] * local.y + box.axes[2] * local.z;
}

// Expects a point in box coordinates, not world ones, and half extents that are not negative,
// since std::clamp needs its lower bound no greater than the upper. A point inside comes back
// unchanged.
Vector3 ClampToBox(const BoxShape& box, const Vector3& local)
{
    return Vector3(std::clamp(local.x, -box.half.x, box.half.x), std::clamp(local.y, -box.half.y, box.half.y),
                   std::clamp(local.z, -box.half.z, box.half.z));
}

// Exact: along the segment the squared distance to the box is a quadratic between the points where a coordinate
// crosses a face plane, so its minimum is at one of those points or at a piece's vertex.
Closest SegmentBox(const Vector3& a, const Vector3& b, const BoxShape& box)
{
    const Vector3 start = ToBox(box, a);
    const Vector3 along = ToBox(box, b) - start;
    std::vector<float> breaks{0.0f, 1.0f};
    for (int i = 0; i < 3; ++i) {
        // A segment parallel to this pair of faces never crosses their planes, and dividing by its
        // near-zero slope would give useless fractions.
        if (std::abs(along[i]) < 1e-12f)
            continue;
        for (const float face : {-box.half[i], box.half[i]}) {
            const float t = (face - start[i]) / along[i];
            if (t > 0.0f && t < 1.0f)
                breaks.push_back(t);
        }
    }
    std::sort(breaks.begin(), breaks.end());
    std::vector<float> candidates = breaks;
    // Within one piece, each coordinate stays below, between or above its two faces, so testing
    // the middle settles which terms count for the whole piece.
    for (std::size_t k = 0; k + 1 < breaks.size(); ++k) {
        const float middle = 0.5f * (breaks[k] + breaks[k + 1]);
        float quadratic = 0.0f;
        float linear = 0.0f;
        for (int i = 0; i < 3; ++i) {
            const float p = start[i] + along[i] * middle;
            // The face this coordinate lies beyond, or the coordinate itself when it is between
            // the faces and adds nothing to the distance.
            const float face = p > box.half[i] ? box.half[i] : (p < -box.half[i] ? -box.half[i] : p);
            if (face == p)
                continue;
            quadratic += along[i] * along[i];
            linear += 2.0f * along[i] * (start[i] - face);
        }
        // The vertex is at -linear / (2 * quadratic), clamped to its piece because the formula
        // holds only there. For half extents of 1 and a segment from (-3,2,0) to (3,2,0), the
        // breaks are 0, 1/3, 2/3 and 1; the first piece has quadratic 36 and linear -24, so its
        // vertex is 1/3. A zero quadratic means the distance is constant over the piece, and the
        // break points already cover it.
        if (quadratic > 0.0f)
            candidates.push_back(std::clamp(-linear / (2.0f * quadratic), breaks[k], breaks[k + 1]));
    }
    Closest best{a, a, std::numeric_limits<float>::max()};
    for (const float t : candidates) {
        const Vector3 local = start + along * t;
        const Vector3 onBox = ClampToBox(box, local);
        const float distance = Vector3::Distance(local, onBox);
        // The strict comparison keeps the earliest candidate on a tie, and break points come
        // before vertices. A segment passing through the box gives distance 0 with both points
        // equal.
        if (distance < best.distance)
            best = {FromBox(box, local), FromBox(box, onBox), distance};
    }
    return best;
}

// Two boxes are apart exactly when some axis separates their projections. The candidates are the
// three face axes of each box and up to nine cross products of their edges.
bool BoxesOverlap(const BoxShape& first, const BoxShape& second)
{
    std::vector<Vector3> axes(first.axes.begin(), first.axes.end());
    axes.insert(axes.end(), second.axes.begin(), second.axes.end());
    for (const Vector3& u : first.axes) {
        for (const Vector3& v : second.axes) {
            const Vector3 cross = Vector3::Cross(u, v);
            // Nearly parallel edges give a cross product too short to normalize reliably. Skipping
            // it loses nothing of note, as the face axes cover that case.
            if (cross.SqrMagnitude() > 1e-10f)
                axes.push_back(cross.Normalized());
        }
    }
    const Vector3 between = second.center - first.center;
    // Half the length of the box's shadow on the axis. A box with half extents of 1, seen along
    // the diagonal between two of its axes, gives 0.707 + 0.707 = 1.414.
    auto radius = [](const BoxShape& box, const Vector3& axis) {
        float r = 0.0f;
        for (int i = 0; i < 3; ++i)
            r += box.half[i] * std::abs(Vector3::Dot(box.axes[i], axis));
        return r;
    };
    for (const Vector3& axis : axes) {
        if (std::abs(Vector3::Dot(between, axis)) > radius(first, axis) + radius(second, axis) + TOUCH)
            return false;
    }
    return true;
}

// Closest points between a capsule's core segment and the other shape, and the radius to take off.
Closest CoreDistance(const CapsuleShape& capsule, const WorldShape& other, float& otherRadius)
{
    // The two branches cover both alternatives of WorldShape; a new shape type would make the
    // std::get below throw. A box has no radius, so otherRadius is set to 0.
    if (const auto* core = std::get_if<CapsuleShape>(&other)) {
        otherRadius = core->radius;
        return SegmentSegment(capsule.a, capsule.b, core->a, core->b);
    }
    otherRadius = 0.0f;
    return SegmentBox(capsule.a, capsule.b, std::get<BoxShape>(other));
}

// Positive is the free space left and negative means overlap. Against a box it goes no lower than
// minus the capsule's radius, since the core distance stops at 0 once the core reaches the box.
float Gap(const CapsuleShape& capsule, const WorldShape& other)
{
    float otherRadius = 0.0f;
    return CoreDistance(capsule, other, otherRadius).distance - capsule.radius - otherRadius;
}

// The normal runs from onSecond to onFirst. When these coincide, as when a capsule's core crosses
// the other core or enters a box, they give no direction, so the centres are tried and finally
// straight up, which keeps the normal from being zero.
ShapeContact Between(const Vector3& onFirst, const Vector3& onSecond, const Vector3& firstCenter,
                     const Vector3& secondCenter)
{
    Vector3 normal = Vector3(onFirst - onSecond).Normalized();
    if (normal.SqrMagnitude() == 0.0f)
        normal = Vector3(firstCenter - secondCenter).Normalized();
    if (normal.SqrMagnitude() == 0.0f)
        normal = Vector3(0, 1, 0);
    return {(onFirst + onSecond) * 0.5f, normal};
}

CapsuleShape Moved(const CapsuleShape& capsule, const Vector3& offset)
{
    return {capsule.a + offset, capsule.b + offset, capsule.radius};
}

// The first t >= 0 at which origin + t * direction meets the capsule (a sphere when its ends meet); none when it
// misses. The origin is outside.
std::optional<float> RayCapsule(const Vector3& origin, const Vector3& direction, const CapsuleShape& capsule)
{
    const float r2 = capsule.radius * capsule.radius;
    auto sphere = [&](const Vector3& center) -> std::optional<float> {
        const Vector3 offset = origin - center;
        const float b = Vector3::Dot(offset, direction);
        // The quarter discriminant of the sphere's quadratic; negative means the line misses. From
        // the origin along x towards a sphere of radius 1 at (5,0,0), b is -5, h is 25 - 24 = 1
        // and t is 5 - 1 = 4.
        const float h = b * b - (Vector3::Dot(offset, offset) - r2);
        if (h < 0.0f)
            return std::nullopt;
        const float t = -b - std::sqrt(h);
        return t >= 0.0f ? std::optional<float>(t) : std::nullopt;
    };
    const Vector3 axis = capsule.b - capsule.a;
    const float axisLength2 = Vector3::Dot(axis, axis);
    if (axisLength2 <= 1e-12f)
        return sphere(capsule.a);
    // The side: the infinite cylinder, kept where it lies between the ends.
    const Vector3 fromA = origin - capsule.a;
    const float axisDir = Vector3::Dot(axis, direction);
    const float axisFrom = Vector3::Dot(axis, fromA);
    const float a = axisLength2 - axisDir * axisDir;
    const float b = axisLength2 * Vector3::Dot(direction, fromA) - axisFrom * axisDir;
    const float c = axisLength2 * Vector3::Dot(fromA, fromA) - axisFrom * axisFrom - r2 * axisLength2;
    const float h = b * b - a * c;
    // When a is close to zero the ray runs along the axis and cannot enter through the side, so
    // only the end spheres matter.
    if (a > 1e-12f && h >= 0.0f) {
        const float t = (-b - std::sqrt(h)) / a;
        // The position along the axis scaled by the axis length, so 0 is end a and axisLength2 is
        // end b. Hits outside this range lie on the unbounded cylinder but not on the capsule.
        const float along = axisFrom + t * axisDir;
        if (t >= 0.0f && along > 0.0f && along < axisLength2)
            return t;
    }
    std::optional<float> first = sphere(capsule.a);
    const std::optional<float> second = sphere(capsule.b);
    // Takes the nearer end sphere, or whichever one was hit; both missing leaves the result empty.
    if (!first || (second && *second < *first))
        first = second;
    return first;
}

// Cuts the ray against the three pairs of parallel faces and keeps the stretch that lies between
// all of them. As enter begins at 0, an origin inside the box gives 0 and a box behind the origin
// gives none.
std::optional<float> RayBox(const Vector3& origin, const Vector3& direction, const BoxShape& box)
{
    const Vector3 start = ToBox(box, origin);
    const Vector3 along(Vector3::Dot(direction, box.axes[0]), Vector3::Dot(direction, box.axes[1]),
                        Vector3::Dot(direction, box.axes[2]));
    float enter = 0.0f;
    float leave = std::numeric_limits<float>::max();
    for (int i = 0; i < 3; ++i) {
        // Parallel to this pair of faces, the ray is either between them for its whole length or
        // outside them for good.
        if (std::abs(along[i]) < 1e-12f) {
            if (std::abs(start[i]) > box.half[i])
                return std::nullopt;
            continue;
        }
        float near = (-box.half[i] - start[i]) / along[i];
        float far = (box.half[i] - start[i]) / along[i];
        // A negative slope meets the positive face first. Starting at 5 with slope -1 and half
        // extent 1 gives 6 and 4, which must be swapped to 4 and 6.
        if (near > far)
            std::swap(near, far);
        enter = std::max(enter, near);
        leave = std::min(leave, far);
        if (enter > leave)
            return std::nullopt;
    }
    return enter;
}

// The first distance along the path at which the moving capsule touches the target, within the limit. Exact for a
// point or sphere against a sphere or capsule, a point against a box, and a capsule against a sphere (the sphere's
// centre swept back against the capsule); otherwise a search of the gap, which is convex along the path: its lowest
// point first, then the first touch before it.
std::optional<float> FirstTouch(const CapsuleShape& moving, const Vector3& direction, float limit,
                                const WorldShape& target)
{
    std::optional<float> exact;
    bool solved = false;
    // A sphere's path is traced as a ray from its centre against the target grown by the sphere's
    // radius. That works for capsules, but a box grown this way would have rounded edges, so
    // RayBox takes only a zero radius.
    const bool movingIsSphere = Vector3::Distance(moving.a, moving.b) <= 1e-6f;
    if (const auto* capsule = std::get_if<CapsuleShape>(&target)) {
        if (movingIsSphere) {
            exact = RayCapsule(moving.a, direction, {capsule->a, capsule->b, capsule->radius + moving.radius});
            solved = true;
        } else if (Vector3::Distance(capsule->a, capsule->b) <= 1e-6f) {
            // Moving the capsule forward is the same as moving the sphere backward past a still
            // capsule, so the distance found is unchanged.
            exact = RayCapsule(capsule->a, -direction, {moving.a, moving.b, moving.radius + capsule->radius});
            solved = true;
        }
    } else if (movingIsSphere && moving.radius == 0.0f) {
        exact = RayBox(moving.a, direction, std::get<BoxShape>(target));
        solved = true;
    }
    if (solved)
        return exact && *exact <= limit ? exact : std::nullopt;

    // The search narrows its interval in double, and the offset is converted to float only to
    // place the capsule.
    auto gapAt = [&](double s) { return Gap(Moved(moving, direction * static_cast<float>(s)), target); };
    double low = 0.0;
    double high = limit;
    for (int i = 0; i < SEARCH_STEPS; ++i) {
        const double third = (high - low) / 3.0;
        // Each round drops the outer third next to the larger gap, which cannot hold the minimum
        // of a convex function. With 0..9 and gaps of 2 at 3 and 1 at 6, the range becomes 3..9.
        if (gapAt(low + third) <= gapAt(high - third))
            high = high - third;
        else
            low = low + third;
    }
    const double lowest = 0.5 * (low + high);
    // If even the closest approach leaves a gap, nothing on the path touches.
    if (gapAt(lowest) > TOUCH)
        return std::nullopt;
    low = 0.0;
    high = lowest;
    // Before the lowest point the gap only falls, so halving finds the single crossing.
    // Throughout, high is a touching position and low is one that does not touch, the start having
    // been checked by Sweep; returning high therefore gives a distance at which the shapes do
    // touch.
    for (int i = 0; i < SEARCH_STEPS; ++i) {
        const double middle = 0.5 * (low + high);
        if (gapAt(middle) <= TOUCH)
            high = middle;
        else
            low = middle;
    }
    return static_cast<float>(high);
}

} // namespace

Bounds BoundsOf(const WorldShape& shape)
{
    Bounds bounds;
    if (const auto* capsule = std::get_if<CapsuleShape>(&shape)) {
        const Vector3 r(capsule->radius, capsule->radius, capsule->radius);
        bounds.SetMinMax(glm::min(glm::vec3(capsule->a), glm::vec3(capsule->b)) - glm::vec3(r),
                         glm::max(glm::vec3(capsule->a), glm::vec3(capsule->b)) + glm::vec3(r));
        return bounds;
    }
    const auto& box = std::get<BoxShape>(shape);
    Vector3 extents;
    for (int i = 0; i < 3; ++i)
        extents += Vector3(glm::abs(glm::vec3(box.axes[i]))) * box.half[i];
    bounds.center = box.center;
    bounds.extents = extents;
    return bounds;
}

Vector3 CenterOf(const WorldShape& shape)
{
    if (const auto* capsule = std::get_if<CapsuleShape>(&shape))
        return (capsule->a + capsule->b) * 0.5f;
    return std::get<BoxShape>(shape).center;
}

Vector3 ClosestPoint(const WorldShape& shape, const Vector3& point)
{
    if (const auto* capsule = std::get_if<CapsuleShape>(&shape)) {
        const Vector3 core = PointOnSegment(capsule->a, capsule->b, point);
        const Vector3 out = point - core;
        const float distance = out.Magnitude();
        // A point at the core itself has distance 0 and takes the first branch, so the division
        // never sees zero as long as the radius is not negative.
        return distance <= capsule->radius ? point : Vector3(core + out * (capsule->radius / distance));
    }
    const auto& box = std::get<BoxShape>(shape);
    return FromBox(box, ClampToBox(box, ToBox(box, point)));
}

// On a capsule the normal points away from the nearest core point, or up when the point is on the
// core. On a box it is a face normal even at an edge or corner.
Vector3 SurfaceNormal(const WorldShape& shape, const Vector3& point)
{
    if (const auto* capsule = std::get_if<CapsuleShape>(&shape)) {
        const Vector3 normal = Vector3(point - PointOnSegment(capsule->a, capsule->b, point)).Normalized();
        return normal.SqrMagnitude() > 0.0f ? normal : Vector3(0, 1, 0);
    }
    // The face whose plane the point is nearest, relative to the box's size.
    const auto& box = std::get<BoxShape>(shape);
    const Vector3 local = ToBox(box, point);
    int face = 0;
    float best = -std::numeric_limits<float>::max();
    for (int i = 0; i < 3; ++i) {
        // Comparing fractions instead of lengths keeps long boxes right: with half extents
        // (2,1,1), the local point (1,0.9,0) gives 0.5, 0.9 and 0, so the y face wins. A flat
        // dimension wins outright, since the point is on its face whatever its offset.
        const float reach = box.half[i] > 0.0f ? std::abs(local[i]) / box.half[i] : std::numeric_limits<float>::max();
        if (reach > best) {
            best = reach;
            face = i;
        }
    }
    return local[face] < 0.0f ? Vector3(-box.axes[face]) : box.axes[face];
}

std::optional<ShapeContact> Contact(const WorldShape& first, const WorldShape& second)
{
    const Vector3 firstCenter = CenterOf(first);
    const Vector3 secondCenter = CenterOf(second);
    if (const auto* capsule = std::get_if<CapsuleShape>(&first)) {
        float otherRadius = 0.0f;
        const Closest closest = CoreDistance(*capsule, second, otherRadius);
        if (closest.distance > capsule->radius + otherRadius + TOUCH)
            return std::nullopt;
        // Only the normal is used here; the midpoint from Between is replaced by a surface point.
        const ShapeContact contact = Between(closest.onFirst, closest.onSecond, firstCenter, secondCenter);
        // The point on the second's surface, along the normal from its core.
        return ShapeContact{closest.onSecond + contact.normal * otherRadius, contact.normal};
    }
    if (std::holds_alternative<CapsuleShape>(second)) {
        // The swapped call finds a capsule in first place, so this recurses once at most. The
        // normal is turned round to suit the caller's order, while the point stays on the surface
        // of the box.
        std::optional<ShapeContact> swapped = Contact(second, first);
        if (swapped)
            swapped->normal = -swapped->normal;
        return swapped;
    }
    const auto& a = std::get<BoxShape>(first);
    const auto& b = std::get<BoxShape>(second);
    if (!BoxesOverlap(a, b))
        return std::nullopt;
    return Between(ClosestPoint(first, secondCenter), ClosestPoint(second, firstCenter), firstCenter, secondCenter);
}

// The direction must be a unit vector, as distances along it are compared with world lengths.
std::optional<SweepHit> Sweep(const CapsuleShape& moving, const Vector3& direction, float maxDistance,
                              const WorldShape& target)
{
    // No hit can lie beyond the point where the bounding spheres have passed each other.
    const Bounds bounds = BoundsOf(target);
    const Vector3 movingCenter = (moving.a + moving.b) * 0.5f;
    const float movingReach = Vector3::Distance(moving.a, moving.b) * 0.5f + moving.radius;
    // Also turns an infinite maxDistance into a finite range for the search. A sphere of radius
    // 0.5 whose centre is 10 from a box with half extents of 1 has a reach of 10 + 1.732 + 0.5 =
    // 12.232.
    const float reach = Vector3::Distance(movingCenter, bounds.center) + bounds.extents.Magnitude() + movingReach;
    const float limit = std::min(maxDistance, reach);
    // Most shapes lie well off the path: the bounding spheres never meet.
    const Vector3 pathEnd = movingCenter + direction * std::max(limit, 0.0f);
    if (Vector3::Distance(PointOnSegment(movingCenter, pathEnd, bounds.center), bounds.center) >
        bounds.extents.Magnitude() + movingReach + TOUCH)
        return std::nullopt;
    // Must come before the limit check and FirstTouch: an overlap is reported even for a
    // maxDistance of 0, and the solvers rely on a start that does not touch.
    if (Gap(moving, target) <= TOUCH)
        return SweepHit{0.0f, ClosestPoint(target, movingCenter), -direction};
    if (limit <= 0.0f)
        return std::nullopt;
    const std::optional<float> distance = FirstTouch(moving, direction, limit, target);
    if (!distance)
        return std::nullopt;
    // FirstTouch yields a distance alone, so the capsule is placed there and the core point
    // nearest the target is projected onto the target to find the hit point.
    const CapsuleShape at = Moved(moving, direction * *distance);
    float otherRadius = 0.0f;
    const Closest closest = CoreDistance(at, target, otherRadius);
    const Vector3 point = ClosestPoint(target, closest.onFirst);
    return SweepHit{*distance, point, SurfaceNormal(target, point)};
}

} // namespace engine::detail
