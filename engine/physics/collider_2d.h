// 2D colliders: boxes and circles in the xy plane, for point overlaps.
#pragma once

#include "engine/component.h"
#include "engine/documents/field_list.h"
#include "engine/math.h"

namespace engine {

// Placed by the transform's position, rotation and lossy scale, seen along z. Counts while enabled on an object
// active in a scene.
class Collider2D : public Component {
public:
    ~Collider2D() override;

    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsTrigger() const { return m_isTrigger; }
    void SetIsTrigger(bool trigger) { m_isTrigger = trigger; }
    const Vector2& GetOffset() const { return m_offset; }
    void SetOffset(const Vector2& offset) { m_offset = offset; }
    bool IsLive() const;

    // The world point (x, y) lies inside the shape (edges included).
    virtual bool OverlapPoint(const Vector2& point) const = 0;

    // "isTrigger", "offset".
    static void Reflect(FieldList<Collider2D>& fields);

protected:
    Collider2D();

    // The point in the collider's local space, less the offset.
    Vector2 ToLocal(const Vector2& point) const;

private:
    bool m_enabled = true;
    bool m_isTrigger = false;
    Vector2 m_offset;
};

class BoxCollider2D final : public Collider2D {
public:
    BoxCollider2D();
    ~BoxCollider2D() override;

    const Vector2& GetSize() const { return m_size; }
    void SetSize(const Vector2& size) { m_size = size; }
    bool OverlapPoint(const Vector2& point) const override;

    // The Collider2D fields and "size". Registered as "BoxCollider2D".
    static void Reflect(FieldList<BoxCollider2D>& fields);

private:
    Vector2 m_size = Vector2(1.0f, 1.0f);
};

class CircleCollider2D final : public Collider2D {
public:
    CircleCollider2D();
    ~CircleCollider2D() override;

    float GetRadius() const { return m_radius; }
    void SetRadius(float radius) { m_radius = radius; }
    // The radius grows with the larger of the x and y scales.
    bool OverlapPoint(const Vector2& point) const override;

    // The Collider2D fields and "radius". Registered as "CircleCollider2D".
    static void Reflect(FieldList<CircleCollider2D>& fields);

private:
    float m_radius = 0.5f;
};

} // namespace engine
