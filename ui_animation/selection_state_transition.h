// The state names that the state-taking controls switch a state-action group to from their selection state.
#pragma once

#include "engine/ui/selectable.h"

#include <string>

namespace Corvane::StateActionGroup {

class SAG;

// "Normal", "Highlighted", "Pressed", "Disabled"; Selected shows as "Normal".
const std::string& SelectionStateName(engine::SelectionState state);

// Switches `sag` to the state's name, only while `control`'s object is active in the hierarchy and in play mode.
void SwitchToSelectionState(const engine::Selectable& control, SAG* sag, engine::SelectionState state);

} // namespace Corvane::StateActionGroup
