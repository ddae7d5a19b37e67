#pragma once

#include <string>
#include <vector>

#include "game/config/Tuning.h"
#include "testsupport/wholegame/WholeGame.h"

namespace testsupport {

// The level cycle's rules, checked on a trace; each broken rule is one line naming the level.
struct WholeGameRules {
    float countdownSeconds = 3;
    float revealInterval = 1;
    float revealToCountdown = 3;
    // The confetti batches' delays and the wait after them (game time).
    std::vector<float> confettiDelays;
    float confettiAfter = 0;
};
WholeGameRules RulesFor(const game::Tuning& tuning);
std::vector<std::string> CheckWholeGame(const WholeGame& game, const WholeGameRules& rules);

}  // namespace testsupport
