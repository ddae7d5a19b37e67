/*
 * Lists the phases of a race level and maps each one to a fixed name.
 */
#pragma once

#include <string_view>

namespace CpiTemplate::Game::Scripts::Behaviours {

// The phase clock of a race level.
enum class GamePhaseType { Painting = 0, PreparingToRun = 1, CountDown = 2, Running = 3, Finished = 4 };

constexpr std::string_view GamePhaseName(GamePhaseType phase) {
    switch (phase) {
        case GamePhaseType::Painting:
            return "Painting";
        case GamePhaseType::PreparingToRun:
            return "PreparingToRun";
        case GamePhaseType::CountDown:
            return "CountDown";
        case GamePhaseType::Running:
            return "Running";
        case GamePhaseType::Finished:
            return "Finished";
    }
    // Reached only by a value outside the enumerators, such as a cast 5; a new phase needs its own
    // case above.
    return "Unknown";
}

}  // namespace CpiTemplate::Game::Scripts::Behaviours
