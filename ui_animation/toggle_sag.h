// ToggleSAG: a toggle that shows its selection state through one state-action group and its value ("On", "Off")
// through another, and joins the toggle group of its parent.
#pragma once

#include "ui_animation/sag.h"

#include "engine/ui/toggle.h"

namespace Corvane::StateActionGroup {

// Takes the place of the toggle's own state transition. Without a state SAG the selection states are not shown;
// without an on/off SAG each value that cannot be shown is logged as an error. Documents:
// {"type": "ToggleSAG", <Toggle fields>, "stateSAG": {"ref": id}, "onOffSAG": {"ref": id}}.
class ToggleSAG final : public engine::Toggle {
public:
    ToggleSAG();
    ~ToggleSAG() override;

    SAG* GetStateSAG() const { return m_stateSAG.Get(); }
    void SetStateSAG(SAG* sag) { m_stateSAG = engine::Ref<SAG>(sag); }
    SAG* GetOnOffSAG() const { return m_onOffSAG.Get(); }
    void SetOnOffSAG(SAG* sag) { m_onOffSAG = engine::Ref<SAG>(sag); }

    // The Toggle fields, "stateSAG" and "onOffSAG". Registered as "ToggleSAG".
    static void Reflect(engine::FieldList<ToggleSAG>& fields);

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void DoStateTransition(engine::SelectionState state, bool instant) override;

private:
    void ShowValue(bool on);
    void JoinParentGroup();

    engine::Ref<SAG> m_stateSAG;
    engine::Ref<SAG> m_onOffSAG;
};

} // namespace Corvane::StateActionGroup
