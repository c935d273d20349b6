// RectTransform: the transform of a UI object, a rectangle placed by anchors, pivot and size within its parent's.
#pragma once

#include "engine/math.h"
#include "engine/transform.h"

#include <array>
#include <string>

namespace engine {

class GameObject;

// Nothing is laid out: the anchored position is the local position seen from the anchor reference point (the point
// between the anchors chosen by the pivot, in the parent's rectangle), so it reads what the local position says
// now. A parent that is not a RectTransform counts as an empty rectangle at its origin.
class RectTransform final : public Transform {
public:
    enum class Axis { Horizontal, Vertical };

    // A new game object whose transform is a RectTransform (like GameObject::Create).
    static GameObject* CreateGameObject(std::string name = "GameObject", Transform* parent = nullptr);

    RectTransform();
    ~RectTransform() override;

    const Vector2& GetAnchorMin() const { return m_anchorMin; }
    void SetAnchorMin(const Vector2& anchor) { m_anchorMin = anchor; }
    const Vector2& GetAnchorMax() const { return m_anchorMax; }
    void SetAnchorMax(const Vector2& anchor) { m_anchorMax = anchor; }
    const Vector2& GetPivot() const { return m_pivot; }
    void SetPivot(const Vector2& pivot) { m_pivot = pivot; }
    const Vector2& GetSizeDelta() const { return m_sizeDelta; }
    void SetSizeDelta(const Vector2& size) { m_sizeDelta = size; }

    Vector2 GetAnchoredPosition() const;
    void SetAnchoredPosition(const Vector2& position);
    Vector3 GetAnchoredPosition3D() const;
    void SetAnchoredPosition3D(const Vector3& position);

    // In local space: size = parent size * (anchorMax - anchorMin) + sizeDelta, the pivot at the origin.
    Rect GetRect() const;
    // The rectangle's corners in world space: lower left, upper left, upper right, lower right.
    std::array<Vector3, 4> GetWorldCorners() const;
    // Sets sizeDelta so that the rectangle has `size` along `axis` with the current anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);

private:
    Rect ParentRect() const;
    Vector2 AnchorReference() const;

    Vector2 m_anchorMin = Vector2(0.5f, 0.5f);
    Vector2 m_anchorMax = Vector2(0.5f, 0.5f);
    Vector2 m_pivot = Vector2(0.5f, 0.5f);
    Vector2 m_sizeDelta = Vector2(100.0f, 100.0f);
};

} // namespace engine
