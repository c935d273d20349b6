// Selectable: pointer and selection flags turned into the shown selection state.
#include "engine/ui/selectable.h"

#include "engine/events/event_system.h"
#include "engine/events/pointer_event_data.h"
#include "engine/ui/canvas_group.h"

namespace engine {

// Reduces three flags (pointer inside, left button down, selected) and the interactable check to a
// single state, and tells DoStateTransition when that state changes. The event handlers each
// update a flag and then call EvaluateAndTransition, which compares the new state with
// m_shownState, the last one handed out. Enabling and disabling bypass that comparison and pass a
// state on at once with instant true. A subclass that overrides OnEnable or OnDisable has to call
// the base, or the flags and m_shownState go stale.
Selectable::Selectable() = default;

Selectable::~Selectable() = default;

void Selectable::SetInteractable(bool interactable)
{
    if (m_interactable == interactable)
        return;
    // Stored before the selection is given up, so a deselect event arriving from that call already
    // evaluates to Disabled and no other state is shown in between.
    m_interactable = interactable;
    EventSystem& events = EventSystem::Current();
    if (!interactable && events.GetCurrentSelectedGameObject() == GetGameObject())
        events.SetSelectedGameObject(nullptr);
    EvaluateAndTransition();
}

bool Selectable::IsInteractable() const { return m_interactable && CanvasGroup::AllowsInteraction(*GetGameObject()); }

// The order of the tests is the priority. A control that is pressed, selected and under the
// pointer is Pressed; after the release it is Selected, not Highlighted, because the selection is
// tested before the pointer.
SelectionState Selectable::GetCurrentSelectionState() const
{
    if (!IsInteractable())
        return SelectionState::Disabled;
    if (m_pointerDown)
        return SelectionState::Pressed;
    if (m_hasSelection)
        return SelectionState::Selected;
    if (m_pointerInside)
        return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::Select() { EventSystem::Current().SetSelectedGameObject(GetGameObject()); }

void Selectable::OnCanvasGroupChanged() { EvaluateAndTransition(); }

void Selectable::OnPointerDown(PointerEventData& eventData)
{
    if (eventData.GetButton() != PointerButton::Left)
        return;
    // Down first, so taking the selection shows Pressed rather than a passing Selected.
    m_pointerDown = true;
    // The press is recorded even when the control is not interactable. It shows Disabled then, but
    // becomes Pressed if it is made interactable and evaluated while the button is still down.
    if (IsInteractable())
        Select();
    EvaluateAndTransition();
}

void Selectable::OnPointerUp(PointerEventData& eventData)
{
    if (eventData.GetButton() != PointerButton::Left)
        return;
    // Cleared without asking whether the control is interactable, so one that was disabled during
    // a press does not keep the flag.
    m_pointerDown = false;
    EvaluateAndTransition();
}

void Selectable::OnPointerEnter(PointerEventData&)
{
    m_pointerInside = true;
    EvaluateAndTransition();
}

void Selectable::OnPointerExit(PointerEventData&)
{
    m_pointerInside = false;
    EvaluateAndTransition();
}

void Selectable::OnSelect()
{
    m_hasSelection = true;
    EvaluateAndTransition();
}

void Selectable::OnDeselect()
{
    m_hasSelection = false;
    EvaluateAndTransition();
}

void Selectable::OnEnable()
{
    // OnDisable cleared the flag, so the selection is read afresh from the event system; it may
    // have been given to this object in the meantime.
    m_hasSelection = EventSystem::Current().GetCurrentSelectedGameObject() == GetGameObject();
    m_pointerDown = false;
    m_shownState = GetCurrentSelectionState();
    DoStateTransition(m_shownState, true);
}

void Selectable::OnDisable()
{
    m_pointerInside = false;
    m_pointerDown = false;
    m_hasSelection = false;
    // Set directly, since EvaluateAndTransition does nothing for a control that is not active and
    // enabled.
    m_shownState = SelectionState::Normal;
    DoStateTransition(m_shownState, true);
}

void Selectable::EvaluateAndTransition()
{
    // Flags may still change while the control is inactive. Nothing is shown for them then, and
    // OnEnable works out the state again.
    if (!IsActiveAndEnabled())
        return;
    const SelectionState state = GetCurrentSelectionState();
    if (state == m_shownState)
        return;
    m_shownState = state;
    DoStateTransition(state, false);
}

void Selectable::Reflect(FieldList<Selectable>& fields)
{
    fields.Add("interactable", &Selectable::m_interactable).Add("targetGraphic", &Selectable::m_targetGraphic);
}

} // namespace engine
