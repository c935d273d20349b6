// The value types' operations that are more than one GLM call.
#include "engine/math.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Used by the Lerp functions, so they never extrapolate: t = 1.5 gives b and t = -1 gives a.
float Clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }

// Folds an angle in degrees into [0, 360).
float Wrap360(float degrees)
{
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0.0f)
        wrapped += 360.0f;
    // fmod of a value a hair below zero can come back as exactly 360.
    return wrapped >= 360.0f ? 0.0f : wrapped;
}

} // namespace

float Vector2::Magnitude() const { return glm::length(glm::vec2(*this)); }

Vector2 Vector2::Normalized() const
{
    // The length test avoids dividing by zero. For (3, 4) the length is 5 and the result (0.6,
    // 0.8).
    float length = Magnitude();
    return length > 0.0f ? Vector2(*this / length) : Vector2();
}

float Vector2::Dot(const Vector2& a, const Vector2& b) { return glm::dot(glm::vec2(a), glm::vec2(b)); }

float Vector2::Distance(const Vector2& a, const Vector2& b) { return Vector2(a - b).Magnitude(); }

Vector2 Vector2::Lerp(const Vector2& a, const Vector2& b, float t) { return glm::mix(glm::vec2(a), glm::vec2(b), Clamp01(t)); }

float Vector3::Magnitude() const { return glm::length(glm::vec3(*this)); }

// Saves the square root, so compare it with a squared distance: (1, 2, 2) gives 9, where Magnitude
// gives 3.
float Vector3::SqrMagnitude() const { return glm::dot(glm::vec3(*this), glm::vec3(*this)); }

Vector3 Vector3::Normalized() const
{
    float length = Magnitude();
    return length > 0.0f ? Vector3(*this / length) : Vector3();
}

float Vector3::Dot(const Vector3& a, const Vector3& b) { return glm::dot(glm::vec3(a), glm::vec3(b)); }

// The order of the arguments matters: x cross y is z, and swapping them negates the result.
Vector3 Vector3::Cross(const Vector3& a, const Vector3& b) { return glm::cross(glm::vec3(a), glm::vec3(b)); }

float Vector3::Distance(const Vector3& a, const Vector3& b) { return Vector3(a - b).Magnitude(); }

Vector3 Vector3::Lerp(const Vector3& a, const Vector3& b, float t) { return glm::mix(glm::vec3(a), glm::vec3(b), Clamp01(t)); }

Vector3 Vector3::Scale(const Vector3& a, const Vector3& b) { return glm::vec3(a) * glm::vec3(b); }

Color Color::Lerp(const Color& a, const Color& b, float t) { return glm::mix(glm::vec4(a), glm::vec4(b), Clamp01(t)); }

Quaternion Quaternion::Euler(const Vector3& degrees)
{
    const glm::vec3 radians = glm::radians(glm::vec3(degrees));
    const glm::quat qx = glm::angleAxis(radians.x, glm::vec3(1.0f, 0.0f, 0.0f));
    const glm::quat qy = glm::angleAxis(radians.y, glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::quat qz = glm::angleAxis(radians.z, glm::vec3(0.0f, 0.0f, 1.0f));
    // A quaternion product applies its right-hand factor first. EulerAngles is derived from this
    // same order, so the two must change together.
    return qy * qx * qz;
}

Quaternion Quaternion::AngleAxis(float degrees, const Vector3& axis)
{
    // glm::angleAxis expects a unit axis. A zero axis stays zero after normalizing and names no
    // direction, so it yields no rotation.
    const glm::vec3 unit = Vector3(axis).Normalized();
    if (unit == glm::vec3(0.0f))
        return Identity();
    return glm::angleAxis(glm::radians(degrees), unit);
}

Quaternion Quaternion::Inverse(const Quaternion& q) { return glm::inverse(glm::quat(q)); }

float Quaternion::Angle(const Quaternion& a, const Quaternion& b)
{
    // q and -q are the same rotation, so the sign of the dot product is dropped. Rounding can push
    // it just above 1, where acos would give NaN. For unit quaternions 90 degrees apart the dot is
    // about 0.707, acos gives 45 degrees, and doubling gives 90.
    const float dot = std::min(std::abs(glm::dot(glm::quat(a), glm::quat(b))), 1.0f);
    return glm::degrees(2.0f * std::acos(dot));
}

Vector3 Quaternion::EulerAngles() const
{
    // R = Ry * Rx * Rz; GLM matrices are indexed [column][row].
    const glm::mat3 m = glm::mat3_cast(glm::normalize(glm::quat(*this)));
    // In this product m[2][1] is -sin(x). The clamp keeps rounding from taking asin out of its
    // domain.
    const float sinX = std::clamp(-m[2][1], -1.0f, 1.0f);
    const float x = std::asin(sinX);
    float y = 0.0f;
    float z = 0.0f;
    // Both arguments of each atan2 carry the factor cos(x), which cancels while it is clearly
    // above zero. The limit of 0.9999 switches to the other branch within about 0.8 degrees of
    // vertical.
    if (std::abs(sinX) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: only y + z (or y - z) is defined, so z is taken as 0.
        y = std::atan2(-m[0][2], m[0][0]);
    }
    return Vector3(Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z)));
}

// Builds translation * rotation * scale, so a point is scaled first and moved last. With scale 2,
// no rotation and position (1, 0, 0), the point (1, 0, 0) lands on (3, 0, 0).
Matrix4x4 Matrix4x4::TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale)
{
    glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(position));
    m *= glm::mat4_cast(glm::quat(rotation));
    return glm::scale(m, glm::vec3(scale));
}

Matrix4x4 Matrix4x4::Inverse() const { return glm::inverse(glm::mat4(*this)); }

Vector3 Matrix4x4::MultiplyPoint(const Vector3& point) const
{
    const glm::vec4 p = glm::mat4(*this) * glm::vec4(point, 1.0f);
    // A w of zero has no finite point to divide down to, so x, y and z are returned undivided.
    return p.w != 0.0f ? Vector3(glm::vec3(p) / p.w) : Vector3(glm::vec3(p));
}

Vector3 Matrix4x4::MultiplyPoint3x4(const Vector3& point) const
{
    // Drops w without dividing, which matches MultiplyPoint when the bottom row is 0, 0, 0, 1, as
    // in a TRS matrix.
    return glm::vec3(glm::mat4(*this) * glm::vec4(point, 1.0f));
}

Vector3 Matrix4x4::MultiplyVector(const Vector3& vector) const
{
    // The upper 3x3 part still holds rotation and scale, so the vector's length can change.
    return glm::mat3(glm::mat4(*this)) * glm::vec3(vector);
}

bool Rect::Contains(const Vector2& point) const
{
    // Half-open edges give a point on the border between two adjoining rectangles to just one of
    // them.
    return point.x >= XMin() && point.x < XMax() && point.y >= YMin() && point.y < YMax();
}

bool Rect::Overlaps(const Rect& other) const
{
    // Strict comparisons: rectangles that merely share an edge do not overlap.
    return other.XMax() > XMin() && other.XMin() < XMax() && other.YMax() > YMin() && other.YMin() < YMax();
}

Rect Rect::MinMaxRect(float xmin, float ymin, float xmax, float ymax) { return Rect(xmin, ymin, xmax - xmin, ymax - ymin); }

void Bounds::SetMinMax(const Vector3& min, const Vector3& max)
{
    // center is computed from the new extents, so this line comes first. Min (0, 0, 0) and max (4,
    // 2, 6) give extents and center (2, 1, 3).
    extents = (max - min) * 0.5f;
    center = min + extents;
}

// Both corners are computed before SetMinMax changes the box. A default box is a point at the
// origin, so growing it to (4, 0, 0) keeps the origin inside.
void Bounds::Encapsulate(const Vector3& point) { SetMinMax(glm::min(Min(), glm::vec3(point)), glm::max(Max(), glm::vec3(point))); }

void Bounds::Encapsulate(const Bounds& other)
{
    // Two opposite corners are enough, since the box is axis-aligned and grows on each axis
    // separately.
    Encapsulate(other.Min());
    Encapsulate(other.Max());
}

bool Bounds::Contains(const Vector3& point) const
{
    const glm::vec3 min = Min();
    const glm::vec3 max = Max();
    return glm::all(glm::greaterThanEqual(glm::vec3(point), min)) && glm::all(glm::lessThanEqual(glm::vec3(point), max));
}

bool Bounds::Intersects(const Bounds& other) const
{
    // Boxes that only touch do intersect, unlike Rect::Overlaps. A gap on a single axis is enough
    // to make this false.
    return glm::all(glm::lessThanEqual(glm::vec3(Min()), glm::vec3(other.Max())))
        && glm::all(glm::greaterThanEqual(glm::vec3(Max()), glm::vec3(other.Min())));
}

} // namespace engine
