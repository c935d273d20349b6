// Collider: the base of the 3D shapes that take part in contacts and physics queries.
#pragma once

#include "engine/component.h"
#include "engine/documents/field_list.h"
#include "engine/math.h"
#include "engine/physics/collision.h"
#include "engine/physics/geometry.h"

namespace engine {

class Rigidbody;

// Shapes are placed by the transform: position, rotation and the lossy scale (a sphere's radius grows with the
// largest scale, a capsule's with the largest across its axis). A collider counts while it is enabled, its object
// active in a scene; its layer is its object's.
class Collider : public Component {
public:
    ~Collider() override;

    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsTrigger() const { return m_isTrigger; }
    void SetIsTrigger(bool trigger) { m_isTrigger = trigger; }
    // True while enabled on an object active in a scene.
    bool IsLive() const;

    // The rigid body on its object or its nearest parent with one; null for a static collider.
    Rigidbody* GetAttachedRigidbody() const;

    virtual detail::WorldShape GetWorldShape() const = 0;

    // "isTrigger"; "enabled" is the component's own flag in documents.
    static void Reflect(FieldList<Collider>& fields);

protected:
    Collider();

private:
    bool m_enabled = true;
    bool m_isTrigger = false;
};

class BoxCollider final : public Collider {
public:
    BoxCollider();
    ~BoxCollider() override;

    const Vector3& GetCenter() const { return m_center; }
    void SetCenter(const Vector3& center) { m_center = center; }
    const Vector3& GetSize() const { return m_size; }
    void SetSize(const Vector3& size) { m_size = size; }

    detail::WorldShape GetWorldShape() const override;

    // The Collider fields and "center", "size". Registered as "BoxCollider".
    static void Reflect(FieldList<BoxCollider>& fields);

private:
    Vector3 m_center;
    Vector3 m_size = Vector3::One();
};

class SphereCollider final : public Collider {
public:
    SphereCollider();
    ~SphereCollider() override;

    const Vector3& GetCenter() const { return m_center; }
    void SetCenter(const Vector3& center) { m_center = center; }
    float GetRadius() const { return m_radius; }
    void SetRadius(float radius) { m_radius = radius; }

    detail::WorldShape GetWorldShape() const override;

    // The Collider fields and "center", "radius". Registered as "SphereCollider".
    static void Reflect(FieldList<SphereCollider>& fields);

private:
    Vector3 m_center;
    float m_radius = 0.5f;
};

// Along the axis `direction` (0 x, 1 y, 2 z): `height` from end to end, caps included.
class CapsuleCollider final : public Collider {
public:
    CapsuleCollider();
    ~CapsuleCollider() override;

    const Vector3& GetCenter() const { return m_center; }
    void SetCenter(const Vector3& center) { m_center = center; }
    float GetRadius() const { return m_radius; }
    void SetRadius(float radius) { m_radius = radius; }
    float GetHeight() const { return m_height; }
    void SetHeight(float height) { m_height = height; }
    int GetDirection() const { return m_direction; }
    void SetDirection(int axis) { m_direction = axis; }

    detail::WorldShape GetWorldShape() const override;

    // The Collider fields and "center", "radius", "height", "direction". Registered as "CapsuleCollider".
    static void Reflect(FieldList<CapsuleCollider>& fields);

private:
    Vector3 m_center;
    float m_radius = 0.5f;
    float m_height = 2.0f;
    int m_direction = 1;
};

} // namespace engine
