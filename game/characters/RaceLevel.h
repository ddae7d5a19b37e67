#pragma once

namespace CpiTemplate::Game::Scripts::Behaviours {

class VyxLevelBehaviour;

// The race level the runners play on: the game loop's current level, unless a harness that
// plays a level of its own (tests, the race benchmark) sets one.
class RaceLevel {
public:
    static VyxLevelBehaviour* Current();
    // Plays on `level` from now on; Clear() returns to the game loop's current level.
    static void Set(VyxLevelBehaviour* level);
    static void Clear();
};

}  // namespace CpiTemplate::Game::Scripts::Behaviours
