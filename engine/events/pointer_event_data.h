// What a pointer event tells its handlers: where the pointer is and was pressed, what lies under it, what it pressed
// and drags. One record per pointer, reused for every event of that pointer.
#pragma once

#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/object.h"

#include <vector>

namespace engine {

class Camera;
class Raycaster;

enum class PointerButton { Left = 0, Right = 1, Middle = 2 };

// One object hit under a screen point.
struct RaycastResult {
    Ref<GameObject> gameObject;
    // The raycaster that found it (a canvas's GraphicRaycaster).
    Ref<Raycaster> module;
    // From the event camera along its ray; 0 without a camera.
    float distance = 0.0f;
    Vector3 worldPosition;
    Vector3 worldNormal;
    Vector2 screenPosition;
    // The raycaster's priority (the canvas's sorting order).
    int sortingOrder = 0;
    // Drawing order within the raycaster, higher on top.
    int depth = 0;
    // Position in the event system's list of hits, 0 on top.
    int index = 0;

    GameObject* GetGameObject() const { return gameObject.Get(); }
    // The raycaster's camera; null for screen-space overlay canvases.
    Camera* GetEventCamera() const;
};

// Mouse buttons use negative ids (-1 left, -2 right, -3 middle) and keep hovering after a release; touches use 0
// and up and leave what they hovered when they lift.
class PointerEventData final : public Object {
public:
    explicit PointerEventData(int pointerId);
    ~PointerEventData() override;

    int GetPointerId() const { return m_pointerId; }
    PointerButton GetButton() const { return m_button; }
    void SetButton(PointerButton button) { m_button = button; }

    // Screen pixels from the lower-left corner.
    const Vector2& GetPosition() const { return m_position; }
    void SetPosition(const Vector2& position) { m_position = position; }
    // The move since the previous event of this pointer.
    const Vector2& GetDelta() const { return m_delta; }
    void SetDelta(const Vector2& delta) { m_delta = delta; }
    const Vector2& GetPressPosition() const { return m_pressPosition; }
    void SetPressPosition(const Vector2& position) { m_pressPosition = position; }
    const Vector2& GetScrollDelta() const { return m_scrollDelta; }
    void SetScrollDelta(const Vector2& delta) { m_scrollDelta = delta; }

    // Presses of the same object less than 0.3 s of unscaled time apart count up; otherwise 1.
    int GetClickCount() const { return m_clickCount; }
    void SetClickCount(int count) { m_clickCount = count; }
    // Unscaled time of the last press.
    float GetClickTime() const { return m_clickTime; }
    void SetClickTime(float time) { m_clickTime = time; }
    // True from the press until a drag begins or the release.
    bool IsEligibleForClick() const { return m_eligibleForClick; }
    void SetEligibleForClick(bool eligible) { m_eligibleForClick = eligible; }
    bool IsDragging() const { return m_dragging; }
    void SetDragging(bool dragging) { m_dragging = dragging; }
    // A drag begins once the pointer has moved the event system's threshold from the press; a handler of
    // InitializePotentialDrag may turn that off so the first move begins it.
    bool GetUseDragThreshold() const { return m_useDragThreshold; }
    void SetUseDragThreshold(bool use) { m_useDragThreshold = use; }
    bool IsPointerMoving() const { return m_delta.x != 0.0f || m_delta.y != 0.0f; }
    bool IsScrolling() const { return m_scrollDelta.x != 0.0f || m_scrollDelta.y != 0.0f; }

    // The object the pointer is over (it received enter), the handler of the press (down or click), the object hit
    // at the press, the last press's handler (for click counts) and the drag handler.
    GameObject* GetPointerEnter() const { return m_pointerEnter.Get(); }
    void SetPointerEnter(GameObject* object) { m_pointerEnter = Ref<GameObject>(object); }
    GameObject* GetPointerPress() const { return m_pointerPress.Get(); }
    void SetPointerPress(GameObject* object) { m_pointerPress = Ref<GameObject>(object); }
    GameObject* GetRawPointerPress() const { return m_rawPointerPress.Get(); }
    void SetRawPointerPress(GameObject* object) { m_rawPointerPress = Ref<GameObject>(object); }
    GameObject* GetLastPress() const { return m_lastPress.Get(); }
    void SetLastPress(GameObject* object) { m_lastPress = Ref<GameObject>(object); }
    GameObject* GetPointerDrag() const { return m_pointerDrag.Get(); }
    void SetPointerDrag(GameObject* object) { m_pointerDrag = Ref<GameObject>(object); }

    // The topmost hit now, and at the press.
    const RaycastResult& GetPointerCurrentRaycast() const { return m_currentRaycast; }
    void SetPointerCurrentRaycast(RaycastResult result) { m_currentRaycast = std::move(result); }
    const RaycastResult& GetPointerPressRaycast() const { return m_pressRaycast; }
    void SetPointerPressRaycast(RaycastResult result) { m_pressRaycast = std::move(result); }
    // The cameras of those two hits (null over overlay canvases).
    Camera* GetEnterEventCamera() const { return m_currentRaycast.GetEventCamera(); }
    Camera* GetPressEventCamera() const { return m_pressRaycast.GetEventCamera(); }

    // Every object that received enter and not yet exit, the innermost first.
    const std::vector<Ref<GameObject>>& GetHovered() const { return m_hovered; }

private:
    friend class EventSystem;

    int m_pointerId;
    PointerButton m_button = PointerButton::Left;
    Vector2 m_position;
    Vector2 m_delta;
    Vector2 m_pressPosition;
    Vector2 m_scrollDelta;
    int m_clickCount = 0;
    float m_clickTime = 0.0f;
    bool m_eligibleForClick = false;
    bool m_dragging = false;
    bool m_useDragThreshold = true;
    Ref<GameObject> m_pointerEnter;
    Ref<GameObject> m_pointerPress;
    Ref<GameObject> m_rawPointerPress;
    Ref<GameObject> m_lastPress;
    Ref<GameObject> m_pointerDrag;
    RaycastResult m_currentRaycast;
    RaycastResult m_pressRaycast;
    std::vector<Ref<GameObject>> m_hovered;
};

} // namespace engine
