#pragma once

// One level raced headless on the fixed step by four runners (the player on autoplay), shared by
// the race and whole-game benchmarks.
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Vector.h"
#include "platform/scene/Engine.h"

namespace CpiTemplate::Game::Scripts::Behaviours {
class CharacterBehaviour;
class VyxLevelBehaviour;
}  // namespace CpiTemplate::Game::Scripts::Behaviours

namespace racebench {

struct RaceResult {
    double simulatedSeconds = 0;  // game time from the start of the race to the first finisher
    double wallSeconds = 0;
    uint64_t physicsSteps = 0;
    uint64_t solvedSteps = 0;  // physics steps that ran Bullet's solver (loose bricks awake)
    uint64_t rays = 0;
    bool playerWon = false;
    std::vector<platform::Vector3> samples;  // runner positions, for the bare ray test
};

struct Race {
    std::unique_ptr<platform::Engine> engine;
    CpiTemplate::Game::Scripts::Behaviours::VyxLevelBehaviour* level = nullptr;
    std::vector<CpiTemplate::Game::Scripts::Behaviours::CharacterBehaviour*> runners;
};

// The level with its runners placed at the spawn points, before its first frame.
Race Build(const std::string& levelName);
// Races the level from its start to the first finisher (or 300 s of game time).
RaceResult RunRace(const std::string& levelName, bool sample);

}  // namespace racebench
