// Lua registration of the achievement and sign-in classes.
#include "core/achievement.h"

#include "lua_interop/interop.h"

namespace Corvane {

// Makes achievements and sign-in reachable from Lua by binding the C++ members under dotted class
// names. A script gets an achievement from the static GenerateAchievement, then works through the
// members bound on the base class, whose virtual calls land in PlayGamesAchievement. Sign-in is
// separate: a script constructs that object itself.
void RegisterAchievement(interop::State& lua)
{
    using Game::Achievement::Achievement;
    using Game::Achievement::PlayGamesAchievement;
    using Game::Authenticate::PlayGamesAuthenticate;

    // Achievement is abstract, so no constructor is bound. Progress and Complete are independent
    // values: setting one leaves the other as it was. Dispose goes through a lambda because it is
    // inherited, and a pointer to it would have the base interface's member type instead of
    // Achievement's.
    interop::Class<Achievement>(lua, "Game.Achievement.Achievement", "one achievement of the platform's game service")
        .Static("GenerateAchievement", &Achievement::GenerateAchievement,
                "achievement = Game.Achievement.Achievement.GenerateAchievement(identifier): a new achievement of the "
                "platform for that identifier (a PlayGamesAchievement in this build)")
        .Property("Identifier", &Achievement::GetIdentifier, &Achievement::SetIdentifier,
                  "achievement.Identifier: the platform's identifier text")
        .Property("Progress", &Achievement::GetProgress, &Achievement::SetProgress,
                  "achievement.Progress: how far it is, a number (0 at first)")
        .Property("Complete", &Achievement::GetComplete, &Achievement::SetComplete,
                  "achievement.Complete: whether it is reached (false at first)")
        .Method("Report", &Achievement::Report,
                "achievement:Report(): sends Progress and Complete to the platform; nothing to send to in this build")
        .Method("Dispose", [](Achievement& achievement) { achievement.Dispose(); },
                "achievement:Dispose(): lets go of the platform's resources; nothing to let go of in this build");

    // Names Achievement as its base and binds nothing of its own; the derived class only overrides
    // what is bound above.
    interop::Class<PlayGamesAchievement, Achievement>(lua, "Game.Achievement.PlayGames.PlayGamesAchievement",
                                                      "an achievement that keeps its values; nothing is reported");

    interop::Class<PlayGamesAuthenticate>(lua, "Game.Authenticate.PlayGames.PlayGamesAuthenticate",
                                          "sign-in to the platform's game service")
        .Constructor<>("Game.Authenticate.PlayGames.PlayGamesAuthenticate(): a new sign-in")
        .Method("StartLogin", &PlayGamesAuthenticate::StartLogin,
                "auth:StartLogin(): starts signing in; nothing to sign in to in this build");
}

} // namespace Corvane
