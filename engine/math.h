// The engine's value types: thin, distinct wrappers over GLM so overloads can tell a position from a colour.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

struct Vector2 : glm::vec2 {
    using glm::vec2::vec2;
    constexpr Vector2() : glm::vec2(0.0f) {}
    constexpr Vector2(const glm::vec2& v) : glm::vec2(v) {}

    float Magnitude() const;
    Vector2 Normalized() const; // zero stays zero
    static float Dot(const Vector2& a, const Vector2& b);
    static float Distance(const Vector2& a, const Vector2& b);
    static Vector2 Lerp(const Vector2& a, const Vector2& b, float t); // t clamped to 0..1
};

struct Vector3 : glm::vec3 {
    using glm::vec3::vec3;
    constexpr Vector3() : glm::vec3(0.0f) {}
    constexpr Vector3(const glm::vec3& v) : glm::vec3(v) {}

    float Magnitude() const;
    float SqrMagnitude() const;
    Vector3 Normalized() const; // zero stays zero
    static float Dot(const Vector3& a, const Vector3& b);
    static Vector3 Cross(const Vector3& a, const Vector3& b);
    static float Distance(const Vector3& a, const Vector3& b);
    static Vector3 Lerp(const Vector3& a, const Vector3& b, float t); // t clamped to 0..1
    static Vector3 Scale(const Vector3& a, const Vector3& b);         // component-wise product

    static constexpr Vector3 Zero() { return Vector3(0.0f, 0.0f, 0.0f); }
    static constexpr Vector3 One() { return Vector3(1.0f, 1.0f, 1.0f); }
};

struct Vector4 : glm::vec4 {
    using glm::vec4::vec4;
    constexpr Vector4() : glm::vec4(0.0f) {}
    constexpr Vector4(const glm::vec4& v) : glm::vec4(v) {}
};

// Linear RGBA, each channel 0..1.
struct Color : glm::vec4 {
    constexpr Color() : glm::vec4(0.0f) {}
    constexpr Color(float red, float green, float blue, float alpha = 1.0f) : glm::vec4(red, green, blue, alpha) {}
    constexpr Color(const glm::vec4& v) : glm::vec4(v) {}

    static constexpr Color White() { return Color(1.0f, 1.0f, 1.0f, 1.0f); }
    static constexpr Color Black() { return Color(0.0f, 0.0f, 0.0f, 1.0f); }
    static constexpr Color Clear() { return Color(0.0f, 0.0f, 0.0f, 0.0f); }
    static Color Lerp(const Color& a, const Color& b, float t); // t clamped to 0..1
};

// Components are given as x, y, z, w (GLM's own constructor takes w first; it is not exposed).
struct Quaternion : glm::quat {
    constexpr Quaternion() : glm::quat(1.0f, 0.0f, 0.0f, 0.0f) {}
    constexpr Quaternion(float qx, float qy, float qz, float qw) : glm::quat(qw, qx, qy, qz) {}
    constexpr Quaternion(const glm::quat& q) : glm::quat(q) {}

    static constexpr Quaternion Identity() { return Quaternion(); }
    // Degrees; rotates about z, then x, then y.
    static Quaternion Euler(const Vector3& degrees);
    static Quaternion Euler(float x, float y, float z) { return Euler(Vector3(x, y, z)); }
    static Quaternion AngleAxis(float degrees, const Vector3& axis);
    static Quaternion Inverse(const Quaternion& q);
    static float Angle(const Quaternion& a, const Quaternion& b); // degrees, 0..180
    // The Euler angles (degrees, each in [0, 360)) that Euler() turns back into this rotation.
    Vector3 EulerAngles() const;
};

struct Matrix4x4 : glm::mat4 {
    constexpr Matrix4x4() : glm::mat4(1.0f) {}
    constexpr Matrix4x4(const glm::mat4& m) : glm::mat4(m) {}

    static constexpr Matrix4x4 Identity() { return Matrix4x4(); }
    static Matrix4x4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale);
    Matrix4x4 Inverse() const;
    Vector3 MultiplyPoint(const Vector3& point) const; // with the projective divide
    Vector3 MultiplyPoint3x4(const Vector3& point) const;
    Vector3 MultiplyVector(const Vector3& vector) const; // no translation
};

// An axis-aligned rectangle: x, y is the minimum corner.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr Rect() = default;
    constexpr Rect(float rx, float ry, float w, float h) : x(rx), y(ry), width(w), height(h) {}

    float XMin() const { return x; }
    float YMin() const { return y; }
    float XMax() const { return x + width; }
    float YMax() const { return y + height; }
    Vector2 Position() const { return Vector2(x, y); }
    Vector2 Size() const { return Vector2(width, height); }
    Vector2 Center() const { return Vector2(x + width * 0.5f, y + height * 0.5f); }
    bool Contains(const Vector2& point) const; // min edges inclusive, max edges exclusive
    bool Overlaps(const Rect& other) const;
    static Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax);

    friend bool operator==(const Rect&, const Rect&) = default;
};

// An axis-aligned box given by its centre and half size.
struct Bounds {
    Vector3 center;
    Vector3 extents;

    constexpr Bounds() = default;
    Bounds(const Vector3& boxCenter, const Vector3& size) : center(boxCenter), extents(size * 0.5f) {}

    Vector3 Size() const { return extents * 2.0f; }
    Vector3 Min() const { return center - extents; }
    Vector3 Max() const { return center + extents; }
    void SetMinMax(const Vector3& min, const Vector3& max);
    void Encapsulate(const Vector3& point);
    void Encapsulate(const Bounds& other);
    bool Contains(const Vector3& point) const; // faces inclusive
    bool Intersects(const Bounds& other) const;

    friend bool operator==(const Bounds& a, const Bounds& b) { return a.center == b.center && a.extents == b.extents; }
};

// A half-line: an origin and a direction of length 1 (a zero direction stays zero).
struct Ray {
    Vector3 origin;
    Vector3 direction;

    Ray() = default;
    Ray(const Vector3& from, const Vector3& towards) : origin(from), direction(towards.Normalized()) {}

    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

} // namespace engine
