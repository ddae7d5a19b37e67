/*
 * Sets up one level with its runners and plays it out on a fixed step, measuring wall time against
 * game time. Build creates the engine, the level and the runners, with the player at index 0 and
 * the bots after it. RunRace depends on that order to tell whether the player won. It steps the
 * engine until the level is running, then notes the counters and races until a finish or the time
 * limit.
 */
#include "bench/race/RaceRun.h"

#include <chrono>

#include "game/autoplay/AutoplayDriver.h"
#include "game/characters/CharacterBehaviour.h"
#include "game/characters/PlayerBehaviour.h"
#include "game/characters/RunnerBuilder.h"
#include "game/config/Tuning.h"
#include "game/loop/InGameController.h"
#include "game/loop/SilentTutorialPlayer.h"
#include "game/loop/VyxLevelBehaviour.h"
#include "game/scene/GameComponents.h"
#include "platform/core/Log.h"
#include "platform/physics/internal/PhysicsWorld.h"
#include "platform/scene/Prefab.h"
#include "platform/time/Time.h"

namespace racebench {

namespace B = CpiTemplate::Game::Scripts::Behaviours;
using Clock = std::chrono::steady_clock;

Race Build(const std::string& levelName) {
    Race race;
    race.engine = std::make_unique<platform::Engine>();
    game::Tuning tuning = game::LoadGameContent(game::DefaultTuningPath()).Value();
    auto prefab = platform::Resources::Load("Levels/Level_" + levelName);
    platform::GameObject& root = prefab->Instantiate();
    race.level = root.GetComponent<B::VyxLevelBehaviour>();
    // The level's swerve hint with no visuals: the player's first touch ends it.
    auto& tutorials = platform::GameObject::Create("Tutorials").AddComponent<Game::Scripts::SilentTutorialPlayer>();
    auto& inGame =
        platform::GameObject::Create("InGameController").AddComponent<Game::Scripts::Controllers::InGameController>();
    inGame._tutorials = &tutorials;
    inGame.SetCurrentLevel(race.level);
    auto& player = static_cast<B::PlayerBehaviour&>(B::BuildRunner(tuning.player, true));
    player._tutorials = &tutorials;
    race.runners.push_back(&player);
    for (auto& bot : tuning.bots) race.runners.push_back(&B::BuildRunner(bot, false));
    {
        platform::LogCapture quiet;  // no game controller here: the level says so
        race.level->Initialize({});
    }
    race.runners[0]->transform().SetPosition(race.level->PlayerSpawnPoint()->Position());
    auto spawns = race.level->BotSpawnPoints();
    // Runner 0 is the player, so bot i takes spawn point i - 1. With three bots and two points,
    // runners 1 and 2 are moved and runner 3 stays where it was built.
    for (size_t i = 1; i < race.runners.size() && i - 1 < spawns.size(); ++i)
        race.runners[i]->transform().SetPosition(spawns[i - 1]->Position());
    auto& driver = game::AddAutoplayDriver();
    // At a step of 1/60 s, 0.05 s is about three frames.
    driver.PaintingSeconds = driver.PreparingSeconds = driver.CountDownSeconds = 0.05f;
    return race;
}

RaceResult RunRace(const std::string& levelName, bool sample) {
    platform::LogCapture quiet;
    platform::Time::SetTimeScale(1);
    Race race = Build(levelName);
    // This wait has no time limit: a level that never reaches Running keeps it looping.
    const float dt = 1.0f / 60;
    while (race.level->GamePhase() != B::GamePhaseType::Running) race.engine->RunFrame(dt);
    B::CharacterBehaviour* winner = nullptr;
    auto c = B::VyxLevelBehaviour::SomeoneReachedFinish.Subscribe([&](B::CharacterBehaviour* r) { winner = r; });
    RaceResult result;
    // The counters keep running totals, so their values are taken here and subtracted after the
    // race, which leaves out the work done before Running.
    uint64_t rays0 = B::CharacterBehaviour::RaysCast();
    uint64_t steps0 = platform::PhysicsWorld::Current().StepCount();
    uint64_t solved0 = platform::PhysicsWorld::Current().SolvedStepCount();
    double game0 = platform::Time::time();
    auto t0 = Clock::now();
    // Without a finisher the race stops at 300 game seconds and winner stays null, so playerWon is
    // false.
    while (!winner && platform::Time::time() - game0 < 300) {
        race.engine->RunFrame(dt);
        // Positions are stored frame by frame in runner order: four runners over 600 frames give
        // 2400 samples.
        if (sample)
            for (auto* r : race.runners) result.samples.push_back(r->transform().Position());
    }
    result.wallSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
    result.simulatedSeconds = platform::Time::time() - game0;
    result.physicsSteps = platform::PhysicsWorld::Current().StepCount() - steps0;
    result.solvedSteps = platform::PhysicsWorld::Current().SolvedStepCount() - solved0;
    result.rays = B::CharacterBehaviour::RaysCast() - rays0;
    result.playerWon = winner == race.runners[0];
    // The handler holds a reference to the local winner, so it must be disconnected before this
    // function returns.
    c.Disconnect();
    race.engine.reset();
    return result;
}

}  // namespace racebench
