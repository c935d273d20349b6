// The first scene the host boots: one object with the start-up component, until scenes come from the catalogue.
#pragma once

#include "core/game_info.h"

#include "engine/engine.h"

namespace Corvane::App {

// The scene takes the name of the game's first scene ("Assets/Scenes/Main.scene" gives "Main").
engine::BootOptions FirstSceneBootOptions(const GameInfo& game);

} // namespace Corvane::App
