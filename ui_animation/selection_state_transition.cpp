// Selection states as state names.
#include "ui_animation/selection_state_transition.h"

#include "ui_animation/sag.h"

#include "engine/application.h"
#include "engine/game_object.h"

namespace Corvane::StateActionGroup {

// Turns a control's selection state into a state name and switches the group to it. The names are
// the keys that SAG::Switch looks up, so they must match the StateName of the groups in documents
// exactly.
const std::string& SelectionStateName(engine::SelectionState state)
{
    // Static because the function returns a reference, which must outlive the call.
    static const std::string normal = "Normal";
    static const std::string highlighted = "Highlighted";
    static const std::string pressed = "Pressed";
    static const std::string disabled = "Disabled";
    switch (state) {
    case engine::SelectionState::Highlighted:
        return highlighted;
    case engine::SelectionState::Pressed:
        return pressed;
    case engine::SelectionState::Disabled:
        return disabled;
    case engine::SelectionState::Normal:
    case engine::SelectionState::Selected:
        break;
    }
    return normal;
}

void SwitchToSelectionState(const engine::Selectable& control, SAG* sag, engine::SelectionState state)
{
    // A skipped transition is not stored for later; the group keeps its state until the next call.
    if (sag == nullptr || !control.GetGameObject()->IsActiveInHierarchy() || !engine::Application::IsPlaying())
        return;
    sag->Switch(SelectionStateName(state));
}

} // namespace Corvane::StateActionGroup
