// RectTransform: anchors, pivot and size of a UI object; positions are read from the local position.
#include "engine/rect_transform.h"

#include "engine/game_object.h"

namespace engine {

// Derives a UI rectangle from anchors, pivot, size delta and local position each time it is asked
// for; nothing is cached. ParentRect feeds both GetRect, which resolves the size, and
// AnchorReference, which the anchored position getters subtract from the local position and the
// setters add back. Changing anchors or pivot, or resizing the parent, therefore leaves the local
// position alone and changes the anchored position read afterwards.
GameObject* RectTransform::CreateGameObject(std::string name, Transform* parent)
{
    return GameObject::CreateWith(std::move(name), parent, std::make_unique<RectTransform>());
}

RectTransform::RectTransform() = default;

RectTransform::~RectTransform() = default;

Rect RectTransform::ParentRect() const
{
    // The parent's GetRect asks for its own parent in turn, so the walk climbs until a transform
    // that is not a RectTransform, or the root, ends it.
    const auto* parent = dynamic_cast<const RectTransform*>(GetParent());
    return parent ? parent->GetRect() : Rect();
}

Rect RectTransform::GetRect() const
{
    const Rect parent = ParentRect();
    // A parent 200 wide with anchors 0.25 to 0.75 and a size delta of 10 gives 200 * 0.5 + 10 =
    // 110. With equal anchors the size delta is the whole size.
    const Vector2 size(parent.width * (m_anchorMax.x - m_anchorMin.x) + m_sizeDelta.x,
                       parent.height * (m_anchorMax.y - m_anchorMin.y) + m_sizeDelta.y);
    return Rect(-m_pivot.x * size.x, -m_pivot.y * size.y, size.x, size.y);
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const
{
    const Rect rect = GetRect();
    return {TransformPoint(Vector3(rect.XMin(), rect.YMin(), 0.0f)), TransformPoint(Vector3(rect.XMin(), rect.YMax(), 0.0f)),
            TransformPoint(Vector3(rect.XMax(), rect.YMax(), 0.0f)), TransformPoint(Vector3(rect.XMax(), rect.YMin(), 0.0f))};
}

Vector2 RectTransform::AnchorReference() const
{
    // The point between the anchors that the pivot selects, in the parent's local space.
    const Rect parent = ParentRect();
    // Anchors 0 to 1 with pivot 0.25 select 0.25; in a parent starting at -100 and 200 wide that
    // is -50.
    const Vector2 anchor(m_anchorMin.x + (m_anchorMax.x - m_anchorMin.x) * m_pivot.x,
                         m_anchorMin.y + (m_anchorMax.y - m_anchorMin.y) * m_pivot.y);
    return Vector2(parent.x + parent.width * anchor.x, parent.y + parent.height * anchor.y);
}

Vector2 RectTransform::GetAnchoredPosition() const
{
    const Vector3& local = GetLocalPosition();
    return Vector2(local.x, local.y) - AnchorReference();
}

void RectTransform::SetAnchoredPosition(const Vector2& position)
{
    const Vector2 reference = AnchorReference();
    SetLocalPosition(Vector3(position.x + reference.x, position.y + reference.y, GetLocalPosition().z));
}

Vector3 RectTransform::GetAnchoredPosition3D() const
{
    const Vector2 anchored = GetAnchoredPosition();
    return Vector3(anchored.x, anchored.y, GetLocalPosition().z);
}

void RectTransform::SetAnchoredPosition3D(const Vector3& position)
{
    const Vector2 reference = AnchorReference();
    SetLocalPosition(Vector3(position.x + reference.x, position.y + reference.y, position.z));
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size)
{
    const Rect parent = ParentRect();
    const int i = axis == Axis::Horizontal ? 0 : 1;
    const float parentSize = i == 0 ? parent.width : parent.height;
    // Solves GetRect's size formula for the size delta: 110 wanted, less 200 * 0.5, leaves 10. The
    // result is negative when the anchors alone span more than the size.
    m_sizeDelta[i] = size - parentSize * (m_anchorMax[i] - m_anchorMin[i]);
}

} // namespace engine
