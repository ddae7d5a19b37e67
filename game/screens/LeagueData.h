#pragma once

#include <string>
#include <vector>

#include "platform/core/Result.h"

namespace CpiTemplate::ZephyrFakeLeaderboard {

// One league of the fake leaderboard.
struct LeagueData {
    std::string LeagueName;
    // The player's start position on entering the league.
    int PlayerCount = 0;
    // Places gained per level, both bounds included.
    int MINProgressAmount = 0;
    int MAXProgressAmount = 0;
};

enum class LeagueIndicatorState { Locked = 0, Current = 1, Passed = 2 };

// Reads "<assets>/screens/leagues.json"-style files: {"leagues": [{"name", "playerCount",
// "minProgress", "maxProgress"}, ...]}. A malformed file fails, naming the file and field.
platform::Result<std::vector<LeagueData>> LoadLeagues(const std::string& path);

}  // namespace CpiTemplate::ZephyrFakeLeaderboard
