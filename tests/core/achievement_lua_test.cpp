// The achievement and sign-in classes as the Lua program reaches them.
#include "core/start_up/host_types.h"

#include "lua_interop/interop.h"

#include <gtest/gtest.h>

namespace {

// Registers the host types in a fresh Lua state and runs a script that creates an achievement,
// checks its initial values, changes them, and calls its methods.
TEST(AchievementLua, AGeneratedAchievementKeepsWhatLuaWrites)
{
    interop::State lua;
    Corvane::RegisterHostTypes(lua);

    // The script returns one value. Lua's `and` gives its last operand when the earlier ones are
    // true, and here that is a comparison, so the result converts to bool.
    const bool kept = lua.DoString("local a = Game.Achievement.Achievement.GenerateAchievement('first_win')\n"
                                   "assert(a.Identifier == 'first_win' and a.Progress == 0 and a.Complete == false)\n"
                                   "a.Progress = 0.5; a.Complete = true; a.Identifier = 'second_win'\n"
                                   "a:Report(); a:Dispose()\n"
                                   "Game.Authenticate.PlayGames.PlayGamesAuthenticate():StartLogin()\n"
                                   "return a.Progress == 0.5 and a.Complete and a.Identifier == 'second_win'",
                                   "achievement")
                            .front()
                            .As<bool>();

    EXPECT_TRUE(kept);
}

} // namespace
