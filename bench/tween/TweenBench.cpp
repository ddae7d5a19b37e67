// Cost of one TweenManager::Update over 1,000 running float tweens, next to the floor of any
// per-object update scheme: 1,000 virtual calls that each write one float.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/tween/Tween.h"
#include "platform/tween/TweenManager.h"

namespace {

constexpr int kCount = 1000;
constexpr float kDelta = 1.0f / 60.0f;

void TweenManagerUpdate1000Floats(benchmark::State& state) {
    platform::TweenManager manager;
    platform::TweenManager::SetCurrent(&manager);
    std::vector<float> values(kCount, 0.0f);
    for (int i = 0; i < kCount; ++i) {
        float* v = &values[i];
        // Endless yoyo so the set stays the same for the whole run.
        platform::Tween::To<float>([v] { return *v; }, [v](float x) { *v = x; }, 1.0f, 1.0f + i * 0.001f)
            .SetLoops(-1, platform::LoopType::Yoyo);
    }
    manager.Update(kDelta, kDelta);  // merges the new tweens and starts them
    for (auto _ : state) {
        manager.Update(kDelta, kDelta);
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
    platform::TweenManager::SetCurrent(nullptr);
}
BENCHMARK(TweenManagerUpdate1000Floats);

struct Animated {
    virtual ~Animated() = default;
    virtual void Update(float dt) = 0;
};
struct Rising final : Animated {
    float value = 0;
    void Update(float dt) override { value += dt; }
};
struct Falling final : Animated {
    float value = 0;
    void Update(float dt) override { value -= dt; }
};

void Baseline1000VirtualCalls(benchmark::State& state) {
    std::vector<std::unique_ptr<Animated>> objects;
    int pick = 0;
    benchmark::DoNotOptimize(pick);  // the mix is opaque, so the calls stay virtual
    for (int i = 0; i < kCount; ++i) {
        if ((i + pick) % 2 == 0)
            objects.push_back(std::make_unique<Rising>());
        else
            objects.push_back(std::make_unique<Falling>());
    }
    for (auto _ : state) {
        for (auto& o : objects) o->Update(kDelta);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(Baseline1000VirtualCalls);

}  // namespace

BENCHMARK_MAIN();
