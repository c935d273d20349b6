// The first scene the host boots: one object with the start-up component, until scenes come from the catalogue.
#pragma once

#include "core/game_info.h"
#include "core/start_up/app_start_up.h"

#include "engine/engine.h"
#include "engine/object.h"

namespace Corvane::App {

// The scene takes the name of the game's first scene ("Assets/Scenes/Main.scene" gives "Main"). `startUp` is
// pointed at the start-up component when Boot builds the scene, so it must outlive the Boot call.
engine::BootOptions FirstSceneBootOptions(const GameInfo& game, engine::Ref<Game::AppStartUp>& startUp);

} // namespace Corvane::App
