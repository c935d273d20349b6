// Lua registration of the achievement and sign-in classes.
#include "core/achievement.h"

#include "lua_interop/interop.h"

namespace Corvane {

void RegisterAchievement(interop::State& lua)
{
    using Game::Achievement::Achievement;
    using Game::Achievement::PlayGamesAchievement;
    using Game::Authenticate::PlayGamesAuthenticate;

    interop::Class<Achievement>(lua, "Game.Achievement.Achievement", "one achievement of the platform's game service")
        .Static("GenerateAchievement", &Achievement::GenerateAchievement,
                "Game.Achievement.Achievement.GenerateAchievement(identifier): the platform's achievement")
        .Property("Identifier", &Achievement::GetIdentifier, &Achievement::SetIdentifier, "achievement.Identifier")
        .Property("Progress", &Achievement::GetProgress, &Achievement::SetProgress, "achievement.Progress")
        .Property("Complete", &Achievement::GetComplete, &Achievement::SetComplete, "achievement.Complete")
        .Method("Report", &Achievement::Report, "achievement:Report()")
        .Method("Dispose", [](Achievement& achievement) { achievement.Dispose(); }, "achievement:Dispose()");

    interop::Class<PlayGamesAchievement, Achievement>(lua, "Game.Achievement.PlayGames.PlayGamesAchievement",
                                                      "an achievement that keeps its values; nothing is reported");

    interop::Class<PlayGamesAuthenticate>(lua, "Game.Authenticate.PlayGames.PlayGamesAuthenticate",
                                          "sign-in to the platform's game service")
        .Constructor<>("Game.Authenticate.PlayGames.PlayGamesAuthenticate()")
        .Method("StartLogin", &PlayGamesAuthenticate::StartLogin, "auth:StartLogin(): no effect in this build");
}

} // namespace Corvane
