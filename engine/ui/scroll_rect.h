// ScrollRect: moves its content inside a viewport by the drags and scrolls it receives or is handed.
#pragma once

#include "engine/behaviour.h"
#include "engine/documents/field_list.h"
#include "engine/event.h"
#include "engine/events/event_handlers.h"
#include "engine/rect_transform.h"

namespace engine {

// Unrestricted: the content goes anywhere. Elastic: a drag may take it past the edges and it snaps back when the
// drag ends (no spring over time). Clamped: it never leaves the edges. Within the edges: content larger than the
// viewport covers it, smaller content stays inside it.
enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

// The content moves by its anchored position; the content's parent is taken to be the viewport or to share its
// rotation and scale.
class ScrollRect final : public Behaviour,
                         public IBeginDragHandler,
                         public IDragHandler,
                         public IEndDragHandler,
                         public IScrollHandler {
public:
    ScrollRect();
    ~ScrollRect() override;

    RectTransform* GetContent() const { return m_content.Get(); }
    void SetContent(RectTransform* content) { m_content = Ref<RectTransform>(content); }
    // Null: the scroll rect's own rectangle.
    RectTransform* GetViewport() const { return m_viewport.Get(); }
    void SetViewport(RectTransform* viewport) { m_viewport = Ref<RectTransform>(viewport); }
    bool GetHorizontal() const { return m_horizontal; }
    void SetHorizontal(bool horizontal) { m_horizontal = horizontal; }
    bool GetVertical() const { return m_vertical; }
    void SetVertical(bool vertical) { m_vertical = vertical; }
    MovementType GetMovementType() const { return m_movementType; }
    void SetMovementType(MovementType type) { m_movementType = type; }
    // Content units per scroll step.
    float GetScrollSensitivity() const { return m_scrollSensitivity; }
    void SetScrollSensitivity(float sensitivity) { m_scrollSensitivity = sensitivity; }

    bool IsDragging() const { return m_dragging; }
    // 0 to 1 per axis: 0 shows the content's left or bottom edge, 1 its right or top edge.
    Vector2 GetNormalizedPosition() const;
    void SetNormalizedPosition(const Vector2& position);
    // Raised with the normalized position whenever the scroll rect moved its content.
    Event<Vector2>& OnValueChanged() { return m_onValueChanged; }

    // Left-button drags while active: the content follows the pointer (seen in the viewport through the press
    // camera) on the enabled axes.
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;
    // Scrolling up (positive y) moves the content down, by the delta times the sensitivity.
    void OnScroll(PointerEventData& eventData) override;

    // "content", "viewport", "horizontal", "vertical", "movementType", "scrollSensitivity". Registered as
    // "ScrollRect".
    static void Reflect(FieldList<ScrollRect>& fields);

protected:
    void OnDisable() override;

private:
    RectTransform* ViewRect() const;
    // The content's rectangle in the viewport's local space.
    Rect ContentInView() const;
    // How far the content must move to sit within the edges.
    Vector2 EdgeOffset() const;
    // Moves the content to the anchored position (only the enabled axes), clamped when asked.
    void MoveContent(Vector2 position, bool clamp);

    Ref<RectTransform> m_content;
    Ref<RectTransform> m_viewport;
    bool m_horizontal = true;
    bool m_vertical = true;
    MovementType m_movementType = MovementType::Elastic;
    float m_scrollSensitivity = 1.0f;
    Event<Vector2> m_onValueChanged;
    bool m_dragging = false;
    Vector2 m_pointerStart;
    Vector2 m_contentStart;
};

} // namespace engine
