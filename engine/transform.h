// Transform: position, rotation and scale of a game object, and the hierarchy that owns its children.
#pragma once

#include "engine/component.h"
#include "engine/math.h"

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace engine {

class Transform : public Component {
public:
    ~Transform() override;

    Transform* GetParent() const { return m_parent; }
    // Moves the game object under `parent` (null: to the roots of its scene) as its last child. With
    // worldPositionStays the world position, rotation and (as far as it can be) scale are kept; otherwise the local
    // values are. A parent that is this transform or one of its descendants, or that is destroyed, is refused with an
    // error logged.
    void SetParent(Transform* parent, bool worldPositionStays = true);

    std::size_t GetChildCount() const { return m_children.size(); }
    // Null (with an error logged) when the index is out of range.
    Transform* GetChild(std::size_t index) const;
    // The direct child by name, or a '/'-separated path of names below this transform; null when there is none.
    Transform* Find(std::string_view path) const;
    Transform* GetRoot();
    // True for the transform itself too.
    bool IsChildOf(const Transform* ancestor) const;

    // Position among the parent's children (or among the scene's roots).
    std::size_t GetSiblingIndex() const;
    void SetSiblingIndex(std::size_t index); // clamped to the last position
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

    const Vector3& GetLocalPosition() const { return m_localPosition; }
    void SetLocalPosition(const Vector3& position);
    const Quaternion& GetLocalRotation() const { return m_localRotation; }
    void SetLocalRotation(const Quaternion& rotation);
    const Vector3& GetLocalScale() const { return m_localScale; }
    void SetLocalScale(const Vector3& scale);
    Vector3 GetLocalEulerAngles() const { return m_localRotation.EulerAngles(); }
    void SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(Quaternion::Euler(degrees)); }

    Vector3 GetPosition() const;
    void SetPosition(const Vector3& position);
    Quaternion GetRotation() const;
    void SetRotation(const Quaternion& rotation);
    Vector3 GetEulerAngles() const { return GetRotation().EulerAngles(); }
    void SetEulerAngles(const Vector3& degrees) { SetRotation(Quaternion::Euler(degrees)); }
    // The world scale without skew: the product of the local scales up the hierarchy.
    Vector3 GetLossyScale() const;

    Matrix4x4 GetLocalToWorldMatrix() const;
    Matrix4x4 GetWorldToLocalMatrix() const;
    Vector3 TransformPoint(const Vector3& point) const;
    Vector3 InverseTransformPoint(const Vector3& point) const;
    Vector3 TransformDirection(const Vector3& direction) const; // rotation only
    Vector3 InverseTransformDirection(const Vector3& direction) const;

protected:
    Transform();

private:
    friend class GameObject;

    struct WorldPlacement {
        Matrix4x4 localToWorld;
        Quaternion rotation;
        Vector3 lossyScale;
    };

    // Computed from the nearest ancestor that still holds its placement down to this one, without recursion: a
    // hierarchy may be tens of thousands deep.
    const WorldPlacement& World() const;
    // Called when the local values or the parent change. Only valid placements are visited: below an invalid one
    // every placement is invalid already, so repeated changes cost nothing.
    void InvalidateWorld();

    Transform* m_parent = nullptr;
    std::vector<std::unique_ptr<GameObject>> m_children;
    Vector3 m_localPosition;
    Quaternion m_localRotation;
    Vector3 m_localScale = Vector3::One();
    // Valid only while the parent's is.
    mutable WorldPlacement m_world;
    mutable bool m_worldValid = false;
};

} // namespace engine
