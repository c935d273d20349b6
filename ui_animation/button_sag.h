// ButtonSAG: a button that shows its selection state by switching the state-action group on its object.
#pragma once

#include "ui_animation/sag.h"

#include "engine/ui/button.h"

namespace Corvane::StateActionGroup {

// Takes the place of the button's own state transition. Documents: {"type": "ButtonSAG", <Button fields>}.
class ButtonSAG final : public engine::Button {
public:
    ButtonSAG();
    ~ButtonSAG() override;

    SAG* GetSAG() const { return m_sag.Get(); }

    // The Button fields and "sag" (replaced at wake by the SAG of the same object). Registered as "ButtonSAG".
    static void Reflect(engine::FieldList<ButtonSAG>& fields);

protected:
    void Awake() override;
    void DoStateTransition(engine::SelectionState state, bool instant) override;

private:
    engine::Ref<SAG> m_sag;
};

} // namespace Corvane::StateActionGroup
