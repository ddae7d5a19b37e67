// One level raced headless on the fixed step by four runners (the player on autoplay), as fast
// as the machine allows, next to the bare cost of the same number of Bullet ray tests.
#include "bench/race/RaceRun.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/autoplay/AutoplayDriver.h"
#include "game/characters/CharacterBehaviour.h"
#include "game/characters/PlayerBehaviour.h"
#include "game/characters/RunnerBuilder.h"
#include "game/config/Tuning.h"
#include "game/loop/VyxLevelBehaviour.h"
#include "game/scene/GameComponents.h"
#include "platform/core/Log.h"
#include "platform/physics/internal/PhysicsWorld.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Prefab.h"
#include "platform/time/Time.h"

namespace {

namespace B = CpiTemplate::Game::Scripts::Behaviours;
using Clock = std::chrono::steady_clock;
using racebench::Build;
using racebench::Race;
using racebench::RaceResult;
using racebench::RunRace;

// RACE_LEVEL picks another level than "Meadow".
void BM_RaceLevel(benchmark::State& state) {
    RaceResult last;
    double wall = 0, sim = 0;
    uint64_t steps = 0, rays = 0, solved = 0;
    for (auto _ : state) {
        last = RunRace(std::getenv("RACE_LEVEL") ? std::getenv("RACE_LEVEL") : "Meadow", false);
        wall += last.wallSeconds;
        sim += last.simulatedSeconds;
        steps += last.physicsSteps;
        solved += last.solvedSteps;
        rays += last.rays;
    }
    state.counters["sim_s_per_wall_s"] = sim / wall;
    state.counters["us_per_runner_step"] = wall * 1e6 / (static_cast<double>(steps) * 4);
    state.counters["rays_per_runner_step"] = static_cast<double>(rays) / (static_cast<double>(steps) * 4);
    state.counters["solved_step_share"] = static_cast<double>(solved) / static_cast<double>(steps);
    state.counters["race_sim_s"] = last.simulatedSeconds;
    state.counters["player_won"] = last.playerWon ? 1 : 0;
}
BENCHMARK(BM_RaceLevel)->Unit(benchmark::kMillisecond)->Iterations(3);

// Every level of the tuning file once: how many end with a finisher and how many the player wins.
void BM_AllLevels(benchmark::State& state) {
    std::vector<std::string> levels;
    {
        platform::Engine engine;
        levels = game::LoadTuning(game::DefaultTuningPath()).Value().levels;
    }
    int finished = 0, wins = 0;
    double sim = 0, wall = 0;
    for (auto _ : state) {
        for (const std::string& name : levels) {
            RaceResult r = RunRace(name, false);
            finished += r.simulatedSeconds < 300;
            wins += r.playerWon;
            sim += r.simulatedSeconds;
            wall += r.wallSeconds;
            state.counters["race_s_" + name] = r.simulatedSeconds;
        }
    }
    state.counters["levels"] = static_cast<double>(levels.size());
    state.counters["finished"] = finished;
    state.counters["player_wins"] = wins;
    state.counters["sim_s_per_wall_s"] = sim / wall;
}
BENCHMARK(BM_AllLevels)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same level's world, the same number of rays (side rays of 10 both ways, the front ray of 3
// and the ground ray of 10 from the runners' recorded positions, repeated to the count the race
// cast), straight through Bullet's ray test.
void BM_BareRayTests(benchmark::State& state) {
    RaceResult recorded = RunRace("Meadow", true);
    platform::LogCapture quiet;
    Race race = Build("Meadow");
    race.engine->RunFrame(1.0f / 60);
    btDiscreteDynamicsWorld& world = platform::PhysicsWorld::Current().Bullet();
    const int wall = static_cast<int>(platform::LayerMask::GetMask({"Wall"}).value);
    const int ground = static_cast<int>(platform::LayerMask::GetMask({"Ground", "Water"}).value);
    struct R {
        btVector3 from, to;
        int mask;
    };
    std::vector<R> rays;
    rays.reserve(recorded.rays);
    for (size_t i = 0; rays.size() < recorded.rays; i = (i + 1) % recorded.samples.size()) {
        platform::Vector3 p = recorded.samples[i];
        btVector3 o(p.x, p.y + 1.2f, p.z);
        rays.push_back({o, o + btVector3(10, 0, 0), wall});
        rays.push_back({o, o - btVector3(10, 0, 0), wall});
        btVector3 f(p.x, p.y, p.z);
        rays.push_back({f, f + btVector3(0, 0, 3), wall});
        btVector3 g(p.x, p.y + 5, p.z);
        rays.push_back({g, g - btVector3(0, 10, 0), ground});
    }
    rays.resize(recorded.rays);
    uint64_t hits = 0;
    double wallSeconds = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (const R& r : rays) {
            btCollisionWorld::ClosestRayResultCallback cb(r.from, r.to);
            cb.m_collisionFilterGroup = -1;
            cb.m_collisionFilterMask = r.mask;
            world.rayTest(r.from, r.to, cb);
            hits += cb.hasHit();
        }
        wallSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
    }
    benchmark::DoNotOptimize(hits);
    double perIteration = wallSeconds / static_cast<double>(state.iterations());
    state.counters["us_per_ray"] = perIteration * 1e6 / static_cast<double>(rays.size());
    state.counters["us_per_runner_step_rays_only"] =
        perIteration * 1e6 / (static_cast<double>(recorded.physicsSteps) * 4);
    state.counters["colliders"] = static_cast<double>(platform::PhysicsWorld::Current().ColliderCount());
    race.engine.reset();
}
BENCHMARK(BM_BareRayTests)->Unit(benchmark::kMillisecond)->Iterations(3);

// Each kind of ray the race casts, from the runners' recorded positions, through the game's
// Physics::Raycast and through Bullet's own ray test: the cost of each, and how far the answers
// lie apart (the steep ground ray must agree to the bit: it places the runners).
struct RayPath {
    const char* name;
    platform::Vector3 offset;     // from the runner's position
    platform::Vector3 direction;  // in world space (the track runs along +z)
    float length;
    platform::LayerMask mask;
    double ours = 0, bullet = 0;  // wall seconds
    uint64_t hits = 0;
};

// The same ray through Bullet's own ray test.
btCollisionWorld::ClosestRayResultCallback BulletRay(btCollisionWorld& world, const RayPath& path,
                                                     platform::Vector3 at) {
    platform::Vector3 o = at + path.offset, e = o + path.direction * path.length;
    btVector3 from(o.x, o.y, o.z), to(e.x, e.y, e.z);
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    cb.m_collisionFilterGroup = -1;
    cb.m_collisionFilterMask = static_cast<int>(path.mask.value);
    world.rayTest(from, to, cb);
    return cb;
}

void BM_RayPaths(benchmark::State& state) {
    const platform::LayerMask wall = platform::LayerMask::GetMask({"Wall"});
    RayPath paths[] = {
        {"side", {0, 1.2f, 0}, {1, 0, 0}, 10, wall},
        {"front", {0.4f, 0, 0}, {0, 0, 1}, 3, wall},
        {"lookahead", {0, 0.5f, 0}, {0, 0, 1}, 12, wall},
        {"ground", {0, 5, 0}, {0, -1, 0}, 10, platform::LayerMask::GetMask({"Ground", "Water"})},
    };
    RaceResult recorded = RunRace("Meadow", true);
    platform::LogCapture quiet;
    Race race = Build("Meadow");
    race.engine->RunFrame(1.0f / 60);
    btDiscreteDynamicsWorld& world = platform::PhysicsWorld::Current().Bullet();
    for (auto _ : state) {
        for (RayPath& path : paths) {
            auto t0 = Clock::now();
            for (const platform::Vector3& p : recorded.samples)
                path.hits +=
                    platform::Physics::Raycast(p + path.offset, path.direction, path.length, path.mask).has_value();
            auto t1 = Clock::now();
            for (const platform::Vector3& p : recorded.samples)
                benchmark::DoNotOptimize(BulletRay(world, path, p).m_closestHitFraction);
            path.ours += std::chrono::duration<double>(t1 - t0).count();
            path.bullet += std::chrono::duration<double>(Clock::now() - t1).count();
        }
    }
    const double rays = static_cast<double>(recorded.samples.size() * state.iterations());
    for (const RayPath& path : paths) {
        // How far the answers lie apart, once, outside the timing.
        double apart = 0;
        uint64_t disagree = 0;
        for (const platform::Vector3& p : recorded.samples) {
            auto cb = BulletRay(world, path, p);
            auto hit = platform::Physics::Raycast(p + path.offset, path.direction, path.length, path.mask);
            if (hit.has_value() != cb.hasHit()) ++disagree;
            if (!hit || !cb.hasHit()) continue;
            platform::Vector3 b(cb.m_hitPointWorld.x(), cb.m_hitPointWorld.y(), cb.m_hitPointWorld.z());
            apart = std::max(apart, static_cast<double>((hit->point - b).magnitude()));
        }
        const std::string name = path.name;
        state.counters[name + "_us"] = path.ours * 1e6 / rays;
        state.counters[name + "_bullet_us"] = path.bullet * 1e6 / rays;
        state.counters[name + "_hit_share"] = static_cast<double>(path.hits) / rays;
        state.counters[name + "_max_apart"] = apart;
        state.counters[name + "_disagree"] = static_cast<double>(disagree);
    }
    race.engine.reset();
}
BENCHMARK(BM_RayPaths)->Unit(benchmark::kMillisecond)->Iterations(3);

// Game seconds the player spends at the brick wall of a level, with `hitParts` Hit skin parts
// (each adds half the base blow, as a revealed skin part does). Every runner breaks a wall of its
// own, so only the player's blows count.
double PlayerSecondsAtTheWall(const std::string& levelName, int hitParts) {
    platform::LogCapture quiet;
    platform::Time::SetTimeScale(1);
    Race race = Build(levelName);
    B::CharacterBehaviour* player = race.runners[0];
    player->_miniGameBonusValues[B::MiniGameType::Hit] =
        static_cast<float>(hitParts) * 0.5f * player->_miniGameDefaultValues.At(B::MiniGameType::Hit);
    const float dt = 1.0f / 60;
    bool finished = false;
    auto c = B::VyxLevelBehaviour::SomeoneReachedFinish.Subscribe([&](B::CharacterBehaviour*) { finished = true; });
    double seconds = 0;
    const double start = platform::Time::time();
    while (!finished && platform::Time::time() - start < 300) {
        race.engine->RunFrame(dt);
        if (player->CurrentState() == &player->HitState()) seconds += platform::Time::deltaTime();
    }
    c.Disconnect();
    race.engine.reset();
    return seconds;
}

// The seconds at the wall with 0, 1 and 2 Hit parts, next to the same run's figure without any.
void BM_SecondsAtTheWall(benchmark::State& state) {
    const int parts = static_cast<int>(state.range(0));
    const std::string level = std::getenv("RACE_LEVEL") ? std::getenv("RACE_LEVEL") : "Meadow";
    double withParts = 0, without = 0;
    for (auto _ : state) {
        withParts = PlayerSecondsAtTheWall(level, parts);
        without = PlayerSecondsAtTheWall(level, 0);
    }
    state.counters["hit_parts"] = parts;
    state.counters["wall_s"] = withParts;
    state.counters["wall_s_without_hit_parts"] = without;
}
BENCHMARK(BM_SecondsAtTheWall)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
