// ToggleGroup: its members in joining order and the one-on rule.
#include "engine/ui/toggle_group.h"

#include "engine/ui/toggle.h"

#include <algorithm>

namespace engine {

// Keeps the list of registered toggles and enforces the one-on rule by calling Toggle::Set on
// them. Set in turn asks the group whether any toggle is on and whether switching off is allowed,
// so both the list and m_allowSwitchOff must be right before a toggle is changed. List order
// matters, because the first toggle is the one EnsureValidState favours.
ToggleGroup::ToggleGroup() = default;

ToggleGroup::~ToggleGroup() = default;

void ToggleGroup::Start() { EnsureValidState(); }

void ToggleGroup::RegisterToggle(Toggle& toggle)
{
    const Ref<Toggle> ref(&toggle);
    // SetGroup and OnEnable both register, so a toggle already listed keeps its single entry and
    // its place.
    if (std::find(m_toggles.begin(), m_toggles.end(), ref) == m_toggles.end())
        m_toggles.push_back(ref);
}

void ToggleGroup::UnregisterToggle(Toggle& toggle)
{
    const Toggle* target = &toggle;
    // Entries whose reference has become empty are dropped along the way.
    std::erase_if(m_toggles, [target](const Ref<Toggle>& ref) { return !ref || ref.Get() == target; });
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool notify)
{
    // A copy: value-change handlers may move toggles in and out of the group.
    const std::vector<Ref<Toggle>> toggles = m_toggles;
    for (const Ref<Toggle>& other : toggles) {
        // The caller is already on, so each Set(false) finds a toggle on and goes through without
        // notifying the group again, which ends the recursion.
        if (other && other.Get() != &toggle && other->GetIsOn())
            other->Set(false, notify);
    }
}

bool ToggleGroup::AnyTogglesOn() const
{
    return std::any_of(m_toggles.begin(), m_toggles.end(), [](const Ref<Toggle>& t) { return t && t->GetIsOn(); });
}

std::vector<Toggle*> ToggleGroup::GetActiveToggles() const
{
    std::vector<Toggle*> active;
    for (const Ref<Toggle>& toggle : m_toggles) {
        if (toggle && toggle->GetIsOn())
            active.push_back(toggle.Get());
    }
    return active;
}

void ToggleGroup::SetAllTogglesOff(bool notify)
{
    const bool allowed = m_allowSwitchOff;
    // Lifted for the loop: otherwise the last toggle on would find no other on and switch itself
    // back on. The group's own setting is put back afterwards.
    m_allowSwitchOff = true;
    const std::vector<Ref<Toggle>> toggles = m_toggles;
    for (const Ref<Toggle>& toggle : toggles) {
        if (toggle)
            toggle->Set(false, notify);
    }
    m_allowSwitchOff = allowed;
}

void ToggleGroup::EnsureValidState()
{
    if (!m_allowSwitchOff && !AnyTogglesOn()) {
        // Only the first usable entry is switched on. The loop stops right there, which also
        // matters because a value-change handler may alter m_toggles.
        for (const Ref<Toggle>& toggle : m_toggles) {
            if (toggle) {
                toggle->SetIsOn(true);
                break;
            }
        }
    }
    // Collected after the step above, so it sees a toggle that was just switched on. With A, B and
    // C listed and B and C on, B stays on and C goes off.
    const std::vector<Toggle*> active = GetActiveToggles();
    if (active.size() > 1) {
        // The first stays on; switching it on again turns the rest off.
        active.front()->SetIsOn(true);
    }
}

void ToggleGroup::Reflect(FieldList<ToggleGroup>& fields) { fields.Add("allowSwitchOff", &ToggleGroup::m_allowSwitchOff); }

} // namespace engine
