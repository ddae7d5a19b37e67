/*
 * Draws a display name and a flag for one leaderboard row, with fixed values for the player and a
 * new random pick for a competitor.
 */
#include "game/screens/LeaderboardDatabase.h"

#include "platform/scene/GameObject.h"

#include "platform/core/Random.h"

namespace CpiTemplate::ZephyrFakeLeaderboard {

std::string LeaderboardDatabase::GetName(bool isPlayer) const {
    if (isPlayer) return "YOU";
    return Names[static_cast<size_t>(platform::Random::Range(0, static_cast<int>(Names.size())))];
}

std::shared_ptr<platform::Sprite> LeaderboardDatabase::GetFlag(bool isPlayer) const {
    // Without a flags container the result is null, for the player's row too.
    if (!_countryFlagsContainer) return nullptr;
    if (isPlayer) return _countryFlagsContainer->GetFlag("row");
    return _countryFlagsContainer->GetFlag(_countryFlagsContainer->GetRandomCountryCode());
}

}  // namespace CpiTemplate::ZephyrFakeLeaderboard
