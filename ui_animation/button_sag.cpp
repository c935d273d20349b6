// A button's selection states as the states of its object's state-action group.
#include "ui_animation/button_sag.h"

#include "ui_animation/selection_state_transition.h"

#include "engine/game_object.h"

namespace Corvane::StateActionGroup {

ButtonSAG::ButtonSAG() = default;

ButtonSAG::~ButtonSAG() = default;

void ButtonSAG::Awake()
{
    engine::Button::Awake();
    m_sag = engine::Ref<SAG>(GetGameObject()->GetComponent<SAG>());
}

void ButtonSAG::DoStateTransition(engine::SelectionState state, bool)
{
    SwitchToSelectionState(*this, m_sag.Get(), state);
}

void ButtonSAG::Reflect(engine::FieldList<ButtonSAG>& fields)
{
    fields.Include<engine::Button>().Add("sag", &ButtonSAG::m_sag);
}

} // namespace Corvane::StateActionGroup
