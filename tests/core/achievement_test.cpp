// The achievement and sign-in classes keep what they are given and do nothing else.
#include "core/achievement.h"

#include <gtest/gtest.h>

namespace {

// Creates an achievement through the factory function, changes its three values, and reads them
// back.
TEST(Achievement, GenerateAchievementMakesAStoredValueAchievement)
{
    std::shared_ptr<Game::Achievement::Achievement> achievement =
        Game::Achievement::Achievement::GenerateAchievement("first_win");
    // The factory returns the base type, so the cast checks which class it really made.
    ASSERT_NE(dynamic_cast<Game::Achievement::PlayGamesAchievement*>(achievement.get()), nullptr);
    EXPECT_EQ(achievement->GetIdentifier(), "first_win");
    EXPECT_EQ(achievement->GetProgress(), 0.0f);
    EXPECT_FALSE(achievement->GetComplete());

    achievement->SetProgress(0.5f);
    achievement->SetComplete(true);
    achievement->SetIdentifier("second_win");
    // Called between writing and reading, so the checks below show that neither Report nor Dispose
    // resets the stored values.
    achievement->Report();
    achievement->Dispose();
    EXPECT_EQ(achievement->GetProgress(), 0.5f);
    EXPECT_TRUE(achievement->GetComplete());
    EXPECT_EQ(achievement->GetIdentifier(), "second_win");

    Game::Authenticate::PlayGamesAuthenticate().StartLogin();
}

} // namespace
