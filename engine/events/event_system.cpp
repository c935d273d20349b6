// Pointer input to UI events: hover, press, click, drag and scroll, routed through ExecuteEvents.
#include "engine/events/event_system.h"

#include "engine/events/event_handlers.h"
#include "engine/events/execute_events.h"
#include "engine/events/raycaster.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/world.h"

#include <fmt/format.h>

#include <algorithm>

namespace engine {

namespace {

// Presses of the same handler closer than this (unscaled seconds) count as one multi-click.
constexpr float MULTI_CLICK_TIME = 0.3f;

// Ids from 0 up are touches, negative ids are other pointers. PointerUp uses this to end the hover
// of a lifted finger, while other pointers keep theirs.
bool IsTouch(int pointerId) { return pointerId >= 0; }

// Null for a root object, which ends the walk up the hierarchy in UpdateHover.
GameObject* ParentOf(const GameObject& object)
{
    Transform* parent = object.GetTransform()->GetParent();
    return parent ? parent->GetGameObject() : nullptr;
}

bool ShouldStartDrag(const PointerEventData& data, int threshold)
{
    if (!data.GetUseDragThreshold())
        return true;
    const Vector2 moved = data.GetPosition() - data.GetPressPosition();
    // Squared lengths are compared, which saves the square root. With a threshold of 10, a move of
    // (6, 8) gives 36 + 64 = 100 and starts the drag. The distance is measured from the press
    // position, so many small moves add up.
    return Vector2::Dot(moved, moved) >= static_cast<float>(threshold) * static_cast<float>(threshold);
}

// The press handler is let go: it is remembered for the next click count.
void ReleasePress(PointerEventData& data)
{
    // This can run twice for one press, from ProcessDrag and again from PointerUp. The second time
    // there is no press handler, and the last press already remembered is kept.
    if (GameObject* press = data.GetPointerPress())
        data.SetLastPress(press);
    data.SetPointerPress(nullptr);
    data.SetRawPointerPress(nullptr);
}

} // namespace

EventSystem& EventSystem::Current()
{
    static EventSystem system;
    return system;
}

void EventSystem::SetSelectedGameObject(GameObject* selected)
{
    if (m_selecting) {
        Log::Error("EventSystem: a selection was requested while another one was being made; it is ignored.");
        return;
    }
    if (m_selected.Get() == selected)
        return;
    // Blocks a nested selection made by either handler below, which would otherwise change
    // m_selected halfway through this one.
    m_selecting = true;
    ExecuteEvents::Execute<IDeselectHandler>(m_selected.Get(), [](IDeselectHandler& h) { h.OnDeselect(); });
    // Changed between the two events: deselect handlers still read the old object as the current
    // selection, select handlers already read the new one.
    m_selected = Ref<GameObject>(selected);
    ExecuteEvents::Execute<ISelectHandler>(selected, [](ISelectHandler& h) { h.OnSelect(); });
    m_selecting = false;
}

std::vector<RaycastResult> EventSystem::RaycastAll(const Vector2& screenPosition) const
{
    std::vector<Raycaster*> raycasters;
    for (Scene* scene : SceneManager::GetAllScenes()) {
        for (GameObject* root : scene->GetRootGameObjects()) {
            for (Raycaster* raycaster : root->GetComponentsInChildren<Raycaster>()) {
                if (detail::BehaviourAccess::IsLive(*raycaster))
                    raycasters.push_back(raycaster);
            }
        }
    }
    // Hierarchy order reversed, so that among equal priorities the later one comes first.
    std::reverse(raycasters.begin(), raycasters.end());
    // The sort must be stable to keep the reversed order among equals. For A (0), B (5), C (0) in
    // hierarchy order, the reversal gives C, B, A and the sort gives B, C, A.
    std::stable_sort(raycasters.begin(), raycasters.end(), [](const Raycaster* a, const Raycaster* b) {
        return a->GetSortOrderPriority() > b->GetSortOrderPriority();
    });
    std::vector<RaycastResult> results;
    for (Raycaster* raycaster : raycasters) {
        // Raycasters append to one shared list, so the entries from this index on belong to the
        // current one. Hits added before a raycaster threw are still filled in and kept.
        const std::size_t first = results.size();
        const int priority = raycaster->GetSortOrderPriority();
        Guarded([&] { raycaster->Raycast(screenPosition, results); });
        for (std::size_t i = first; i < results.size(); ++i) {
            results[i].module = Ref<Raycaster>(raycaster);
            results[i].sortingOrder = priority;
            results[i].screenPosition = screenPosition;
        }
    }
    // The index is the place in the combined list, not within one raycaster's hits, so it can be
    // set only when all have run.
    for (std::size_t i = 0; i < results.size(); ++i)
        results[i].index = static_cast<int>(i);
    return results;
}

EventSystem::PointerState& EventSystem::Pointer(int pointerId)
{
    // Creates the entry on the first report of this id. References into a std::map stay valid when
    // other entries are added, so callers can hold the state while a handler reports another
    // pointer.
    PointerState& state = m_pointers[pointerId];
    if (!state.data)
        state.data = std::make_unique<PointerEventData>(pointerId);
    return state;
}

void EventSystem::Locate(PointerState& state, const Vector2& screenPosition)
{
    PointerEventData& data = *state.data;
    // Must precede SetPosition, which overwrites the previous point. From (100, 50) to (104, 53)
    // the delta is (4, 3); the first report gives zero instead of a jump from the origin.
    data.SetDelta(state.located ? screenPosition - data.GetPosition() : Vector2());
    data.SetPosition(screenPosition);
    state.located = true;
    std::vector<RaycastResult> hits = RaycastAll(screenPosition);
    // Without a hit an empty result replaces the old one, so the previous object does not remain
    // the target.
    data.SetPointerCurrentRaycast(hits.empty() ? RaycastResult{} : std::move(hits.front()));
}

void EventSystem::UpdateHover(PointerEventData& data, GameObject* target)
{
    // The target and its ancestors are hovered; everything else hovered so far is left. Handles, because a handler
    // may destroy any of them.
    std::vector<Ref<GameObject>> chain;
    // Runs from the target outwards, so enter events reach a child before its parent. Moving from
    // child A of P to its sibling B makes the chain B, P: A gets exit, B gets enter, and P gets
    // neither.
    for (GameObject* object = target; object; object = ParentOf(*object))
        chain.emplace_back(object);
    // A copy, because m_hovered is replaced below while the old list is still needed to tell which
    // objects are newly entered.
    const std::vector<Ref<GameObject>> previous = data.GetHovered();
    for (const Ref<GameObject>& hovered : previous) {
        if (hovered && std::find(chain.begin(), chain.end(), hovered) == chain.end())
            ExecuteEvents::Execute<IPointerExitHandler>(hovered.Get(),
                                                        [&](IPointerExitHandler& h) { h.OnPointerExit(data); });
    }
    // Set between the two loops, so exit handlers still find the old object here and enter
    // handlers find the new one. An exit handler may have destroyed the target, hence the check.
    data.SetPointerEnter(target && !target->IsDestroyed() ? target : nullptr);
    data.m_hovered = chain;
    for (const Ref<GameObject>& object : chain) {
        if (object && std::find(previous.begin(), previous.end(), object) == previous.end())
            ExecuteEvents::Execute<IPointerEnterHandler>(object.Get(),
                                                         [&](IPointerEnterHandler& h) { h.OnPointerEnter(data); });
    }
}

void EventSystem::ProcessDrag(PointerEventData& data)
{
    const Ref<GameObject> drag(data.GetPointerDrag());
    if (!drag || !data.IsPointerMoving())
        return;
    if (!data.IsDragging() && ShouldStartDrag(data, m_dragThreshold)) {
        ExecuteEvents::Execute<IBeginDragHandler>(drag.Get(), [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
        // Set after the begin handlers, which therefore still see IsDragging as false. From here
        // on the threshold is no longer tested, so moving back towards the press point does not
        // stop the drag.
        data.SetDragging(true);
    }
    if (!data.IsDragging())
        return;
    GameObject* press = data.GetPointerPress();
    if (press && press != drag.Get()) {
        // A drag of another object ends the press: no click follows.
        ExecuteEvents::Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
        data.SetEligibleForClick(false);
        ReleasePress(data);
    }
    // Asked of the record again rather than taken from drag, because begin and up handlers may
    // have run in between.
    if (GameObject* current = data.GetPointerDrag())
        ExecuteEvents::Execute<IDragHandler>(current, [&](IDragHandler& h) { h.OnDrag(data); });
}

void EventSystem::DeselectIfSelectionChanged(GameObject* pressed)
{
    // The nearest select handler above the pressed object is compared, so pressing a child of the
    // selected object keeps the selection. A press on empty space or on another selectable clears
    // it; selecting the new object is not done here.
    GameObject* selectable = ExecuteEvents::GetEventHandler<ISelectHandler>(pressed);
    if (selectable != m_selected.Get())
        SetSelectedGameObject(nullptr);
}

void EventSystem::PointerDown(int pointerId, const Vector2& screenPosition)
{
    PointerState& state = Pointer(pointerId);
    // Tested before anything is changed, so an ignored press neither moves the pointer nor
    // disturbs the press in progress.
    if (state.down) {
        Log::Warning(fmt::format("EventSystem: pointer {0} is pressed while already down; the press is ignored.",
                                 pointerId));
        return;
    }
    Locate(state, screenPosition);
    PointerEventData& data = *state.data;
    // Held as a handle because the hover handlers called next may destroy the object.
    const Ref<GameObject> over = data.GetPointerCurrentRaycast().gameObject;
    UpdateHover(data, over.Get());
    state.down = true;
    data.SetEligibleForClick(true);
    // Cleared only after UpdateHover, so hover handlers see the real movement while the press
    // handlers see none.
    data.SetDelta(Vector2());
    data.SetDragging(false);
    // Switched on again for each press; a handler that wants its drag to start at once has to turn
    // it off every time, for instance in OnInitializePotentialDrag below.
    data.SetUseDragThreshold(true);
    data.SetPressPosition(screenPosition);
    data.SetPointerPressRaycast(data.GetPointerCurrentRaycast());
    DeselectIfSelectionChanged(over.Get());

    // The handler is known before the down handlers run, so they see this press's click count.
    GameObject* pressed = ExecuteEvents::GetEventHandler<IPointerDownHandler>(over.Get());
    // Remembered because a click handler may take the press instead, and it must not be sent a
    // down event.
    const bool hasDown = pressed != nullptr;
    if (!pressed)
        pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over.Get());
    const float now = Time::GetUnscaledTime();
    // Measured between successive presses, not from the first. Presses on one handler at 1.0, 1.2
    // and 1.4 s count 1, 2, 3; a further one at 1.8 s comes 0.4 s later and starts again at 1.
    const bool repeated = pressed && pressed == data.GetLastPress() && now - data.GetClickTime() < MULTI_CLICK_TIME;
    data.SetClickCount(repeated ? data.GetClickCount() + 1 : 1);
    data.SetClickTime(now);
    data.SetPointerPress(pressed);
    data.SetRawPointerPress(over.Get());
    // Looked up separately from the press handler, so a press can belong to a child while the drag
    // belongs to one of its parents.
    data.SetPointerDrag(ExecuteEvents::GetEventHandler<IDragHandler>(over.Get()));
    if (hasDown)
        ExecuteEvents::Execute<IPointerDownHandler>(pressed, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
    if (GameObject* drag = data.GetPointerDrag()) {
        ExecuteEvents::Execute<IInitializePotentialDragHandler>(
            drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data); });
    }
}

void EventSystem::PointerMove(int pointerId, const Vector2& screenPosition)
{
    PointerState& state = Pointer(pointerId);
    Locate(state, screenPosition);
    PointerEventData& data = *state.data;
    UpdateHover(data, data.GetPointerCurrentRaycast().GetGameObject());
    if (state.down)
        ProcessDrag(data);
}

void EventSystem::PointerUp(int pointerId, const Vector2& screenPosition)
{
    PointerState& state = Pointer(pointerId);
    if (!state.down) {
        Log::Warning(fmt::format("EventSystem: pointer {0} is released while not down; the release is ignored.",
                                 pointerId));
        return;
    }
    // A release elsewhere is a move there first.
    Locate(state, screenPosition);
    PointerEventData& data = *state.data;
    UpdateHover(data, data.GetPointerCurrentRaycast().GetGameObject());
    // Can begin a drag within the release itself: a press at (0, 0) released at (20, 0) with no
    // move between still gets begin and drag here, then end below.
    ProcessDrag(data);
    // Cleared before the events below, so IsPointerDown is already false in up, click and end-drag
    // handlers.
    state.down = false;

    // Read after ProcessDrag, which may have sent the up event and let go of the press already. It
    // is then null, and no click follows.
    const Ref<GameObject> press(data.GetPointerPress());
    ExecuteEvents::Execute<IPointerUpHandler>(press.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    // Looked up at the release point: sliding off the pressed object gives no click, while
    // releasing over another child of the same click handler still does.
    GameObject* clickHandler =
        ExecuteEvents::GetEventHandler<IPointerClickHandler>(data.GetPointerCurrentRaycast().GetGameObject());
    if (press && press.Get() == clickHandler && data.IsEligibleForClick())
        ExecuteEvents::Execute<IPointerClickHandler>(press.Get(),
                                                     [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    data.SetEligibleForClick(false);
    ReleasePress(data);
    // Only a drag that has begun gets an end event. It comes after up and click, with the dragging
    // flag and the drag object still set for the handlers.
    if (GameObject* drag = data.GetPointerDrag(); drag && data.IsDragging())
        ExecuteEvents::Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(data); });
    data.SetDragging(false);
    data.SetPointerDrag(nullptr);
    if (IsTouch(pointerId))
        UpdateHover(data, nullptr);
}

void EventSystem::Scroll(int pointerId, const Vector2& screenPosition, const Vector2& scrollDelta)
{
    PointerState& state = Pointer(pointerId);
    Locate(state, screenPosition);
    PointerEventData& data = *state.data;
    UpdateHover(data, data.GetPointerCurrentRaycast().GetGameObject());
    data.SetScrollDelta(scrollDelta);
    ExecuteEvents::ExecuteHierarchy<IScrollHandler>(data.GetPointerCurrentRaycast().GetGameObject(),
                                                   [&](IScrollHandler& h) { h.OnScroll(data); });
    // The scroll amount is valid only during the scroll event; left in place, handlers of later
    // events would read it as new scrolling.
    data.SetScrollDelta(Vector2());
}

PointerEventData* EventSystem::GetPointerEventData(int pointerId) const
{
    // Uses find rather than Pointer, so asking about an unknown id does not create a record for
    // it.
    const auto found = m_pointers.find(pointerId);
    return found == m_pointers.end() ? nullptr : found->second.data.get();
}

bool EventSystem::IsPointerDown(int pointerId) const
{
    const auto found = m_pointers.find(pointerId);
    return found != m_pointers.end() && found->second.down;
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const
{
    const PointerEventData* data = GetPointerEventData(pointerId);
    return data && data->GetPointerEnter() != nullptr;
}

// The drag threshold is kept. The next report of an id starts a fresh record, with a zero delta
// and no press to count clicks from.
void EventSystem::Reset()
{
    for (auto& [id, state] : m_pointers)
        Object::Destroy(state.data.get());
    m_pointers.clear();
    m_selected.Reset();
}

} // namespace engine
