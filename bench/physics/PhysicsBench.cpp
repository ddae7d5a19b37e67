// Ray casts and mover sweeps in a track-like world of about 300 colliders, next to a bare Bullet
// rayTest on the same world.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/internal/PhysicsWorld.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

using namespace platform;

namespace {

void AddBox(const char* layer, Vector3 position, Vector3 size, bool trigger = false) {
    GameObject& go = GameObject::Create(layer);
    go.SetLayer(Layers::NameToLayer(layer));
    go.transform().SetPosition(position);
    auto& box = go.AddComponent<BoxCollider>();
    box.SetSize(size);
    box.SetIsTrigger(trigger);
}

// 60 sections of 5 units along +Z: ground, two walls, a separator every other section, a section
// trigger every fifth: 60 * 4.5 + 12 = 282 colliders.
struct Track {
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    CharacterMover* mover = nullptr;

    explicit Track(int sections = 60) {
        for (int i = 0; i < sections; ++i) {
            float z = i * 5.0f;
            AddBox("Ground", {0, -0.5f, z}, {8, 1, 5});
            AddBox("Wall", {-4.5f, 1.5f, z}, {1, 3, 5});
            AddBox("Wall", {4.5f, 1.5f, z}, {1, 3, 5});
            if (i % 2 == 0) AddBox("Separator", {0, 1, z}, {0.3f, 2, 2});
            if (i % 5 == 0) AddBox("Trigger", {0, 1, z + 2.5f}, {8, 2, 0.5f}, true);
        }
        GameObject& runner = GameObject::Create("Runner");
        runner.SetLayer(Layers::NameToLayer("Character"));
        runner.transform().SetPosition({1.5f, 0.02f, 1});
        mover = &runner.AddComponent<CharacterMover>();
        mover->SetCenter({0, 1, 0});
        engine->RunFrame(0.02f);
    }
};

// The rays of one runner step: two side rays, three front rays, one ground ray.
struct RunnerRay {
    Vector3 origin, direction;
    float length;
    LayerMask mask;
};
std::vector<RunnerRay> RunnerRays(float z) {
    LayerMask walls = LayerMask::GetMask({"Wall"});
    LayerMask front = LayerMask::GetMask({"Wall", "Separator"});
    LayerMask ground = LayerMask::GetMask({"Ground"});
    return {{{1.5f, 1.2f, z}, {1, 0, 0}, 10, walls}, {{1.5f, 1.2f, z}, {-1, 0, 0}, 10, walls},
            {{0.0f, 0.5f, z}, {0, 0, 1}, 3, front},  {{0.2f, 0.5f, z}, {0, 0, 1}, 3, front},
            {{-0.2f, 0.5f, z}, {0, 0, 1}, 3, front}, {{1.5f, 5.0f, z}, {0, -1, 0}, 10, ground}};
}

// One ray of the list per iteration, round and round; reports how many hit.
void CastInTurn(benchmark::State& state, const std::vector<RunnerRay>& rays) {
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        const RunnerRay& r = rays[i++ % rays.size()];
        auto hit = Physics::Raycast(r.origin, r.direction, r.length, r.mask);
        hits += hit.has_value();
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hitRate"] = static_cast<double>(hits) / static_cast<double>(i);
}

void BM_PhysicsRaycast(benchmark::State& state) {
    Track track;
    std::vector<RunnerRay> rays;
    for (int i = 0; i < 20; ++i)
        for (auto& r : RunnerRays(7.0f + i * 9.0f)) rays.push_back(r);
    CastInTurn(state, rays);
}
BENCHMARK(BM_PhysicsRaycast);

// Each ray path the game takes on its own: side and front rays against the static walls (the exact
// box test), ground rays straight down (Bullet's cast), and side rays at loose bricks (dynamic
// bodies, Bullet's cast). Ten sections and their bricks: about the colliders of a level.
void BM_RaycastPath(benchmark::State& state) {
    Track track(10);
    const int kind = static_cast<int>(state.range(0));
    for (int i = 0; i < 5; ++i) {
        GameObject& brick = GameObject::Create("Brick");
        brick.SetLayer(Layers::NameToLayer("Wall"));
        brick.transform().SetPosition({3.0f, 0.5f, 7.0f + i * 9.0f});
        brick.AddComponent<BoxCollider>().SetSize({0.5f, 0.5f, 0.5f});
        brick.AddComponent<RigidBody>();
    }
    track.engine->RunFrame(0.02f);
    std::vector<RunnerRay> rays;
    for (int i = 0; i < 5; ++i) {
        auto step = RunnerRays(7.0f + i * 9.0f);
        if (kind == 0) rays.insert(rays.end(), step.begin(), step.begin() + 2);
        if (kind == 1) rays.insert(rays.end(), step.begin() + 2, step.begin() + 5);
        if (kind == 2) rays.push_back(step[5]);
        if (kind == 3) rays.push_back(step[0]);  // to the right: the brick stands before the wall
    }
    CastInTurn(state, rays);
    static const char* const kNames[] = {"side/static", "front/static", "ground/steep", "side/brick"};
    state.SetLabel(kNames[kind]);
}
BENCHMARK(BM_RaycastPath)->DenseRange(0, 3);

// The baseline: Bullet's own closest-hit ray on the same world and the same rays.
void BM_BulletRayTest(benchmark::State& state) {
    Track track;
    btDiscreteDynamicsWorld& world = PhysicsWorld::Current().Bullet();
    std::vector<RunnerRay> rays;
    for (int i = 0; i < 20; ++i)
        for (auto& r : RunnerRays(7.0f + i * 9.0f)) rays.push_back(r);
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        const RunnerRay& r = rays[i++ % rays.size()];
        btVector3 from(r.origin.x, r.origin.y, r.origin.z);
        Vector3 end = r.origin + r.direction * r.length;
        btVector3 to(end.x, end.y, end.z);
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        cb.m_collisionFilterGroup = -1;
        cb.m_collisionFilterMask = static_cast<int>(r.mask.value);
        world.rayTest(from, to, cb);
        hits += cb.hasHit();
        benchmark::DoNotOptimize(cb.m_closestHitFraction);
    }
    state.counters["hitRate"] = static_cast<double>(hits) / static_cast<double>(i);
}
BENCHMARK(BM_BulletRayTest);

// One runner step of movement: forward along the track, pressed to the ground, walls at the sides.
void BM_CharacterMoverMove(benchmark::State& state) {
    Track track;
    CharacterMover& mover = *track.mover;
    int n = 0;
    for (auto _ : state) {
        if (++n % 1000 == 0) {
            mover.SetEnabled(false);
            mover.transform().SetPosition({1.5f, 0.02f, 1});
            mover.SetEnabled(true);
        }
        benchmark::DoNotOptimize(mover.Move({0.05f, -0.01f, 0.2f}));
    }
}
BENCHMARK(BM_CharacterMoverMove);

}  // namespace

BENCHMARK_MAIN();
