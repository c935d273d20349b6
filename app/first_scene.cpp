// The first scene the host boots: one object with the start-up component, until scenes come from the catalogue.
#include "app/first_scene.h"

#include "engine/game_object.h"

#include <filesystem>

namespace Corvane::App {

engine::BootOptions FirstSceneBootOptions(const GameInfo& game, engine::Ref<Game::AppStartUp>& startUp)
{
    engine::BootOptions options;
    options.firstSceneName = std::filesystem::path(game.firstScene).stem().string();
    options.buildFirstScene = [&startUp](engine::Scene&) {
        startUp = engine::GameObject::Create("AppStartUp")->AddComponent<Game::AppStartUp>();
    };
    return options;
}

} // namespace Corvane::App
