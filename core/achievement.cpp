// The achievement factory.
#include "core/achievement.h"

namespace Game::Achievement {

// Builds a PlayGamesAchievement for whatever identifier is passed, stores the identifier and
// returns the object as its base type.
std::shared_ptr<Achievement> Achievement::GenerateAchievement(const std::string& identifier)
{
    auto achievement = std::make_shared<PlayGamesAchievement>();
    achievement->SetIdentifier(identifier);
    return achievement;
}

} // namespace Game::Achievement
