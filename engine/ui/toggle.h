// Toggle: a selectable with an on/off value that a click flips, optionally one of a group.
#pragma once

#include "engine/event.h"
#include "engine/ui/selectable.h"

namespace engine {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
public:
    Toggle();
    ~Toggle() override;

    bool GetIsOn() const { return m_isOn; }
    // Sets the value and raises the value-change event when it really changed. In an active group: switching on
    // switches the group's other toggles off; switching off is refused when the group does not allow it and no
    // other toggle is on.
    void SetIsOn(bool on);
    // The same without raising the event on this toggle.
    void SetIsOnWithoutNotify(bool on);

    ToggleGroup* GetGroup() const { return m_group.Get(); }
    // Leaves the old group, joins the new one (when active); a toggle that is on then switches the others off.
    void SetGroup(ToggleGroup* group);

    // Raised with the new value after each real change.
    Event<bool>& OnValueChanged() { return m_onValueChanged; }

    // A left click while active and interactable flips the value.
    void OnPointerClick(PointerEventData& eventData) override;

    // The Selectable fields and "isOn", "group". Registered as "Toggle".
    static void Reflect(FieldList<Toggle>& fields);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class ToggleGroup;

    void Set(bool on, bool notify);
    // The group, when it and this toggle are both active and enabled.
    ToggleGroup* ActiveGroup() const;

    bool m_isOn = true;
    Ref<ToggleGroup> m_group;
    Event<bool> m_onValueChanged;
};

} // namespace engine
