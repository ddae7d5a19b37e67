// Frame cost of the engine loop against plain loops doing the same number of virtual calls.
#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tween.h"

using namespace platform;

namespace {
struct Idle : Component {};

// Does what the baseline's calls do, so the engine visits every one of them.
struct Counting : Component {
    void OnFrame() override { ++calls; }
    void OnPhysicsStep() override { ++calls; }
    int calls = 0;
};

struct Virtual {
    virtual ~Virtual() = default;
    virtual void OnFrame() { ++calls; }
    virtual void OnPhysicsStep() { ++calls; }
    int calls = 0;
};
struct VirtualA : Virtual {};
struct VirtualB : Virtual {
    void OnFrame() override { calls += 2; }
};

// Out of line and of two types, so the compiler cannot devirtualise the baseline loops.
[[gnu::noinline]] std::unique_ptr<Virtual> MakeVirtual(int i) {
    if (i % 2) return std::make_unique<VirtualB>();
    return std::make_unique<VirtualA>();
}

// 1,000 objects with three components that take a step and a frame callback; one frame of 1/60 s
// and one physics step of 1/60 s.
void BM_EngineFrame1000Objects(benchmark::State& state) {
    Engine engine;
    Time::SetFixedDeltaTime(1.0f / 60.0f);
    for (int i = 0; i < 1000; ++i) {
        GameObject& go = GameObject::Create("o");
        go.AddComponent<Counting>();
        go.AddComponent<Counting>();
        go.AddComponent<Counting>();
    }
    engine.RunFrame(1.0f / 60.0f);
    for (auto _ : state) engine.RunFrame(1.0f / 60.0f);
    state.counters["components"] = 3000;
}
BENCHMARK(BM_EngineFrame1000Objects)->Unit(benchmark::kMicrosecond);

// The same number of virtual calls as one frame above: a step and a frame callback per component.
void BM_PlainVirtualCalls3000x2(benchmark::State& state) {
    std::vector<std::unique_ptr<Virtual>> items;
    items.reserve(3000);
    for (int i = 0; i < 3000; ++i) items.push_back(MakeVirtual(i));
    for (auto _ : state) {
        for (auto& v : items) v->OnPhysicsStep();
        for (auto& v : items) v->OnFrame();
        benchmark::DoNotOptimize(items.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainVirtualCalls3000x2)->Unit(benchmark::kMicrosecond);

Routine Forever() {
    for (;;) co_yield nullptr;
}

void BM_Resume1000Routines(benchmark::State& state) {
    Engine engine;
    auto& host = GameObject::Create("host").AddComponent<Idle>();
    for (int i = 0; i < 1000; ++i) host.StartRoutine(Forever());
    for (auto _ : state) engine.Routines().ResumeFrame(), Time::Mutable().frameCount++;
}
BENCHMARK(BM_Resume1000Routines)->Unit(benchmark::kMicrosecond);

void BM_PlainVirtualCalls1000(benchmark::State& state) {
    std::vector<std::unique_ptr<Virtual>> items;
    items.reserve(1000);
    for (int i = 0; i < 1000; ++i) items.push_back(MakeVirtual(i));
    for (auto _ : state) {
        for (auto& v : items) v->OnFrame();
        benchmark::DoNotOptimize(items.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainVirtualCalls1000)->Unit(benchmark::kMicrosecond);

void BM_Update1000Tweens(benchmark::State& state) {
    Engine engine;
    std::vector<float> values(1000);
    for (auto& v : values) {
        float* p = &v;
        Tween::To([p] { return *p; }, [p](float x) { *p = x; }, 1.0f, 1.0f).SetLoops(-1);
    }
    engine.Tweens().Update(0.0f, 0.0f);
    for (auto _ : state) engine.Tweens().Update(1.0f / 60.0f, 1.0f / 60.0f);
}
BENCHMARK(BM_Update1000Tweens)->Unit(benchmark::kMicrosecond);
// A behaviour with a frame callback, a routine that counts frames and a yoyo tween on a value.
struct Bobbing : Component {
    void OnCreate() override {
        StartRoutine(Count());
        Tween::To([this] { return height; }, [this](float h) { height = h; }, 1.0f, 1.0f).SetLoops(-1, LoopType::Yoyo);
    }
    void OnFrame() override { ++frames; }
    Routine Count() {
        for (;;) {
            ++counted;
            co_yield nullptr;
        }
    }
    float height = 0;
    int frames = 0, counted = 0;
};

void BM_Frame1000BehaviourRoutineTween(benchmark::State& state) {
    Engine engine;
    for (int i = 0; i < 1000; ++i) GameObject::Create("o").AddComponent<Bobbing>();
    engine.RunFrame(1.0f / 60.0f);
    for (auto _ : state) engine.RunFrame(1.0f / 60.0f);
    state.counters["objects"] = 1000;
}
BENCHMARK(BM_Frame1000BehaviourRoutineTween)->Unit(benchmark::kMicrosecond);

// The same work written by hand: a virtual frame call, a resumable step and an eased yoyo value
// set through a function object, for each of 1,000 objects.
struct HandBobbing {
    virtual ~HandBobbing() = default;
    virtual void OnFrame() { ++frames; }
    virtual void Step() { ++counted; }
    std::function<void(float)> set = [this](float h) { height = h; };
    double time = 0;
    float height = 0;
    int frames = 0, counted = 0;
};

[[gnu::noinline]] std::unique_ptr<HandBobbing> MakeHandBobbing() { return std::make_unique<HandBobbing>(); }

void BM_Frame1000BehaviourRoutineTweenByHand(benchmark::State& state) {
    std::vector<std::unique_ptr<HandBobbing>> items;
    items.reserve(1000);
    for (int i = 0; i < 1000; ++i) items.push_back(MakeHandBobbing());
    for (auto _ : state) {
        for (auto& b : items) b->OnFrame();
        for (auto& b : items) b->Step();
        for (auto& b : items) {
            b->time += 1.0 / 60.0;
            double cycle = std::fmod(b->time, 2.0);
            float t = static_cast<float>(cycle <= 1.0 ? cycle : 2.0 - cycle);
            b->set(1.0f - (1.0f - t) * (1.0f - t));  // OutQuad
        }
        benchmark::DoNotOptimize(items.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Frame1000BehaviourRoutineTweenByHand)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
