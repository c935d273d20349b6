// The event system: turns pointer input (press, move, release, scroll at screen points) into UI events on the
// objects under the pointer, and keeps the current selection.
#pragma once

#include "engine/events/pointer_event_data.h"
#include "engine/game_object.h"
#include "engine/math.h"

#include <map>
#include <memory>
#include <vector>

namespace engine {

// Process-wide, main thread only. Every call is handled at once: raycast, then the events in the order below, each
// delivered to the nearest live handler on the target or its parents (ExecuteEvents), each handler guarded.
//   PointerDown: exit/enter as the pointer moved there; deselect when the press lands outside the selection; down
//     (else the nearest click handler takes the press); click count; InitializePotentialDrag on the drag handler.
//   PointerMove: exit/enter; while pressed, BeginDrag once the pointer has moved the drag threshold from the press
//     (at once when the handler turned the threshold off), then Drag; a drag ends the click (the press handler,
//     when not the drag handler, gets Up).
//   PointerUp: Up on the press handler; Click when the release is over the object whose handler took the press and
//     no drag began; EndDrag when dragging; touches then leave what they hovered.
//   Scroll: Scroll on the nearest scroll handler under the pointer.
class EventSystem {
public:
    static EventSystem& Current();

    // In screen pixels; 10 by default.
    int GetPixelDragThreshold() const { return m_dragThreshold; }
    void SetPixelDragThreshold(int pixels) { m_dragThreshold = pixels < 0 ? 0 : pixels; }

    GameObject* GetCurrentSelectedGameObject() const { return m_selected.Get(); }
    // Deselect on the old selection, then Select on the new one; nothing when it is the same.
    void SetSelectedGameObject(GameObject* selected);

    // Every hit at the screen point, the topmost first, over the live raycasters of every scene.
    std::vector<RaycastResult> RaycastAll(const Vector2& screenPosition) const;

    // A press of a pointer that is already down, or a release of one that is not, is ignored with a warning.
    void PointerDown(int pointerId, const Vector2& screenPosition);
    void PointerMove(int pointerId, const Vector2& screenPosition);
    void PointerUp(int pointerId, const Vector2& screenPosition);
    void Scroll(int pointerId, const Vector2& screenPosition, const Vector2& scrollDelta);

    // The record of a pointer that has reported; null before. It lives until Reset.
    PointerEventData* GetPointerEventData(int pointerId) const;
    bool IsPointerDown(int pointerId) const;
    // The pointer is over an object of some raycaster.
    bool IsPointerOverGameObject(int pointerId) const;

    // Forgets every pointer (their records read as destroyed) and the selection, without events.
    void Reset();

private:
    struct PointerState {
        std::unique_ptr<PointerEventData> data;
        bool down = false;
        bool located = false; // has had a position, so deltas mean something
    };

    EventSystem() = default;

    PointerState& Pointer(int pointerId);
    // Position, delta and the hit under the pointer.
    void Locate(PointerState& state, const Vector2& screenPosition);
    void UpdateHover(PointerEventData& data, GameObject* target);
    void ProcessDrag(PointerEventData& data);
    void DeselectIfSelectionChanged(GameObject* pressed);

    std::map<int, PointerState> m_pointers;
    Ref<GameObject> m_selected;
    bool m_selecting = false;
    int m_dragThreshold = 10;
};

} // namespace engine
