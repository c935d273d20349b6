// Toggle: value changes, group rules and clicks.
#include "engine/ui/toggle.h"

#include "engine/events/pointer_event_data.h"
#include "engine/ui/toggle_group.h"

namespace engine {

// Holds an on/off value and passes changes through Set, which applies the group's rule before
// raising the event. The toggle registers with its group while enabled, and the two call each
// other: Set tells the group that this toggle is on, and the group calls Set(false) on the others.
// Registration has to come before that notification, because the group's check for a toggle that
// is on looks only at registered ones.
Toggle::Toggle() = default;

Toggle::~Toggle() = default;

void Toggle::SetIsOn(bool on) { Set(on, true); }

void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

ToggleGroup* Toggle::ActiveGroup() const
{
    ToggleGroup* group = m_group.Get();
    // With either side inactive there is no group rule, so the value can be set freely, even to a
    // second one on or none on.
    return group && group->IsActiveAndEnabled() && IsActiveAndEnabled() ? group : nullptr;
}

void Toggle::Set(bool on, bool notify)
{
    const bool before = m_isOn;
    // Stored before the group is asked, because AnyTogglesOn reads this toggle's value too. With A
    // on and B being switched on, B already counts as on when A is told to go off, so A does not
    // put itself back on.
    m_isOn = on;
    if (ToggleGroup* group = ActiveGroup()) {
        // The last one on stays on when the group does not allow none.
        if (m_isOn || (!group->AnyTogglesOn() && !group->GetAllowSwitchOff())) {
            m_isOn = true;
            group->NotifyToggleOn(*this, notify);
        }
    }
    // Compared after the group rule: a refused switch-off ends at true again, equals the old value
    // and raises nothing. The other toggles' events come before this one.
    if (notify && m_isOn != before)
        m_onValueChanged.Invoke(m_isOn);
}

void Toggle::SetGroup(ToggleGroup* group)
{
    if (m_group.Get() == group)
        return;
    // The old group is left while m_group still points to it; after the assignment it could no
    // longer be reached from here.
    if (ToggleGroup* old = m_group.Get())
        old->UnregisterToggle(*this);
    m_group = Ref<ToggleGroup>(group);
    if (group && IsActiveAndEnabled())
        group->RegisterToggle(*this);
    if (ToggleGroup* active = ActiveGroup(); active && m_isOn)
        active->NotifyToggleOn(*this);
}

void Toggle::OnPointerClick(PointerEventData& eventData)
{
    if (eventData.GetButton() != PointerButton::Left || !IsActiveAndEnabled() || !IsInteractable())
        return;
    SetIsOn(!m_isOn);
}

void Toggle::OnEnable()
{
    Selectable::OnEnable();
    // Joins even an inactive group, so membership is in place when that group becomes active; only
    // the rule below needs it active.
    if (ToggleGroup* group = m_group.Get())
        group->RegisterToggle(*this);
    // Coming in switched on turns the others off. Were this toggle not registered yet, the last
    // one on would find none on in a group without switch-off and turn itself back on.
    if (ToggleGroup* active = ActiveGroup(); active && m_isOn)
        active->NotifyToggleOn(*this);
}

void Toggle::OnDisable()
{
    Selectable::OnDisable();
    if (ToggleGroup* group = m_group.Get())
        group->UnregisterToggle(*this);
}

void Toggle::Reflect(FieldList<Toggle>& fields)
{
    fields.Include<Selectable>().Add("isOn", &Toggle::m_isOn).Add("group", &Toggle::m_group);
}

} // namespace engine
