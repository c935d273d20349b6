// ToggleGroup: at most one of its toggles is on; with allowSwitchOff false, exactly one once any has been on.
#pragma once

#include "engine/behaviour.h"
#include "engine/documents/field_list.h"

#include <vector>

namespace engine {

class Toggle;

class ToggleGroup final : public Behaviour {
public:
    ToggleGroup();
    ~ToggleGroup() override;

    bool GetAllowSwitchOff() const { return m_allowSwitchOff; }
    void SetAllowSwitchOff(bool allow) { m_allowSwitchOff = allow; }

    // Toggles join while they are active (in the order they became active) and leave when disabled.
    void RegisterToggle(Toggle& toggle);
    void UnregisterToggle(Toggle& toggle);
    const std::vector<Ref<Toggle>>& GetToggles() const { return m_toggles; }

    // Switches every other toggle of the group off (each raising its own value change).
    void NotifyToggleOn(Toggle& toggle, bool notify = true);
    bool AnyTogglesOn() const;
    std::vector<Toggle*> GetActiveToggles() const;
    // Switches all off, even when switching off is not allowed.
    void SetAllTogglesOff(bool notify = true);
    // Without switch-off: the first toggle on when none is; of several on, only the first stays on.
    void EnsureValidState();

    // "allowSwitchOff". Registered as "ToggleGroup".
    static void Reflect(FieldList<ToggleGroup>& fields);

protected:
    void Start() override;

private:
    bool m_allowSwitchOff = false;
    std::vector<Ref<Toggle>> m_toggles;
};

} // namespace engine
