// ScrollRect: drags and scrolls move the content; the edges hold it per movement type.
#include "engine/ui/scroll_rect.h"

#include "engine/events/pointer_event_data.h"
#include "engine/ui/rect_transform_utility.h"

#include <algorithm>
#include <limits>

namespace engine {

namespace {

// The shift along one axis that brings [min, max] within the view's [viewMin, viewMax] rules.
float AxisOffset(float min, float max, float viewMin, float viewMax)
{
    // Content at least as long as the view may leave no gap at either end: with a view of 0 to
    // 100, content at 10 to 160 shifts by -10.
    if (max - min >= viewMax - viewMin) {
        if (min > viewMin)
            return viewMin - min;
        if (max < viewMax)
            return viewMax - max;
        return 0.0f;
    }
    // Shorter content must lie wholly inside: in the same view, content at 80 to 120 shifts by
    // -20.
    if (min < viewMin)
        return viewMin - min;
    if (max > viewMax)
        return viewMax - max;
    return 0.0f;
}

// The share of the hidden length that lies before the view's minimum edge. For content at -30 to
// 120 and a view of 0 to 100, 50 is hidden and the result is 30 / 50 = 0.6. When nothing is hidden
// the answer is 0 or 1, which also avoids dividing by zero.
float AxisNormalized(float min, float max, float viewMin, float viewMax)
{
    const float hidden = (max - min) - (viewMax - viewMin);
    if (hidden <= 0.0f)
        return viewMin > min ? 1.0f : 0.0f;
    return (viewMin - min) / hidden;
}

} // namespace

ScrollRect::ScrollRect() = default;

ScrollRect::~ScrollRect() = default;

// Null when there is neither a viewport nor a RectTransform on this object, so callers check it
// before measuring.
RectTransform* ScrollRect::ViewRect() const
{
    if (RectTransform* viewport = m_viewport.Get())
        return viewport;
    return dynamic_cast<RectTransform*>(GetTransform());
}

// Bounds the content's world corners in the view's local space, so rotated or scaled content is
// covered too. Content and view must both exist; neither is checked here.
Rect ScrollRect::ContentInView() const
{
    const RectTransform* content = m_content.Get();
    const RectTransform* view = ViewRect();
    // The limits start reversed so that the first corner replaces both.
    Vector3 min(std::numeric_limits<float>::max());
    Vector3 max(std::numeric_limits<float>::lowest());
    for (const Vector3& corner : content->GetWorldCorners()) {
        const Vector3 local = view->InverseTransformPoint(corner);
        min = glm::min(glm::vec3(min), glm::vec3(local));
        max = glm::max(glm::vec3(max), glm::vec3(local));
    }
    return Rect::MinMaxRect(min.x, min.y, max.x, max.y);
}

Vector2 ScrollRect::EdgeOffset() const
{
    const Rect content = ContentInView();
    const Rect view = ViewRect()->GetRect();
    return Vector2(AxisOffset(content.XMin(), content.XMax(), view.XMin(), view.XMax()),
                   AxisOffset(content.YMin(), content.YMax(), view.YMin(), view.YMax()));
}

// Drags, scrolls and SetNormalizedPosition all end here. A locked axis keeps its old coordinate,
// both in the move and in the edge correction. Listeners hear of a change only if the final
// position differs from the first, so a move clamped back to exactly where it began stays silent.
void ScrollRect::MoveContent(Vector2 position, bool clamp)
{
    RectTransform* content = m_content.Get();
    if (!content || !ViewRect())
        return;
    const Vector2 before = content->GetAnchoredPosition();
    if (!m_horizontal)
        position.x = before.x;
    if (!m_vertical)
        position.y = before.y;
    // The position is applied before clamping because EdgeOffset measures the content where it
    // currently stands.
    content->SetAnchoredPosition(position);
    if (clamp) {
        Vector2 offset = EdgeOffset();
        if (!m_horizontal)
            offset.x = 0.0f;
        if (!m_vertical)
            offset.y = 0.0f;
        content->SetAnchoredPosition(content->GetAnchoredPosition() + offset);
    }
    if (content->GetAnchoredPosition() != before)
        m_onValueChanged.Invoke(GetNormalizedPosition());
}

Vector2 ScrollRect::GetNormalizedPosition() const
{
    if (!m_content || !ViewRect())
        return Vector2();
    const Rect content = ContentInView();
    const Rect view = ViewRect()->GetRect();
    return Vector2(AxisNormalized(content.XMin(), content.XMax(), view.XMin(), view.XMax()),
                   AxisNormalized(content.YMin(), content.YMax(), view.YMin(), view.YMax()));
}

void ScrollRect::SetNormalizedPosition(const Vector2& position)
{
    RectTransform* content = m_content.Get();
    if (!content || !ViewRect())
        return;
    const Rect inView = ContentInView();
    const Rect view = ViewRect()->GetRect();
    // Where the content's minimum edge goes for the wanted position, per axis.
    const float hiddenX = std::max(inView.width - view.width, 0.0f);
    const float hiddenY = std::max(inView.height - view.height, 0.0f);
    // With a view of 0 to 100, content at 0 to 150 and position 0.5, the shift is 0 - 0.5 * 50 - 0
    // = -25. If nothing is hidden, the minimum edges are aligned whatever the position.
    const Vector2 shift(view.XMin() - position.x * hiddenX - inView.XMin(),
                        view.YMin() - position.y * hiddenY - inView.YMin());
    MoveContent(content->GetAnchoredPosition() + shift, false);
}

void ScrollRect::OnBeginDrag(PointerEventData& eventData)
{
    RectTransform* view = ViewRect();
    if (eventData.GetButton() != PointerButton::Left || !IsActiveAndEnabled() || !m_content || !view)
        return;
    // The start is taken in the view's space, which stays put while the content moves. Returning
    // before the flag is set means a failed start begins no drag.
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*view, eventData.GetPosition(),
                                                                  eventData.GetPressEventCamera(), m_pointerStart))
        return;
    m_contentStart = m_content->GetAnchoredPosition();
    m_dragging = true;
}

void ScrollRect::OnDrag(PointerEventData& eventData)
{
    RectTransform* view = ViewRect();
    if (!m_dragging || eventData.GetButton() != PointerButton::Left || !IsActiveAndEnabled() || !view)
        return;
    Vector2 pointer;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*view, eventData.GetPosition(),
                                                                  eventData.GetPressEventCamera(), pointer))
        return;
    // Each move is computed from the drag's start, not from the previous event, so distance lost
    // to clamping does not build up. Elastic content follows the pointer past the edge until
    // release.
    MoveContent(m_contentStart + (pointer - m_pointerStart), m_movementType == MovementType::Clamped);
}

void ScrollRect::OnEndDrag(PointerEventData& eventData)
{
    if (!m_dragging || eventData.GetButton() != PointerButton::Left)
        return;
    m_dragging = false;
    // Moving to the current position with clamping on brings elastic content back to the edge in a
    // single step.
    if (m_movementType == MovementType::Elastic && m_content)
        MoveContent(m_content->GetAnchoredPosition(), true);
}

void ScrollRect::OnScroll(PointerEventData& eventData)
{
    if (!IsActiveAndEnabled() || !m_content)
        return;
    // Vertical scroll is negated: a delta of 1 at sensitivity 10 lowers the anchored y by 10.
    const Vector2 delta(eventData.GetScrollDelta().x, -eventData.GetScrollDelta().y);
    // Elastic content is clamped at once here, since a scroll has no release to bring it back.
    MoveContent(m_content->GetAnchoredPosition() + delta * m_scrollSensitivity,
                m_movementType != MovementType::Unrestricted);
}

// Drag events that arrive after re-enabling are ignored until a new drag begins.
void ScrollRect::OnDisable() { m_dragging = false; }

void ScrollRect::Reflect(FieldList<ScrollRect>& fields)
{
    // The drag flag and the two start points are left out, as they only matter while a drag runs.
    fields.Add("content", &ScrollRect::m_content)
        .Add("viewport", &ScrollRect::m_viewport)
        .Add("horizontal", &ScrollRect::m_horizontal)
        .Add("vertical", &ScrollRect::m_vertical)
        .Add("movementType", &ScrollRect::m_movementType)
        .Add("scrollSensitivity", &ScrollRect::m_scrollSensitivity);
}

} // namespace engine
