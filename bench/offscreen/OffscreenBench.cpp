// The game drawn offscreen (SDL's offscreen video driver, GL on the software rasteriser) with
// autoplay on the fixed step, for a few hundred frames of the first level: the main thread's own
// work per frame, outside the renderer's hand-over to GL (drawing the list, showing, swapping),
// beside the whole frame as the reference.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/inkstride/Application.h"
#include "platform/core/Log.h"
#include "platform/render/Renderer.h"
#include "testsupport/tempdir/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;

struct FrameTimes {
    std::vector<double> whole;  // seconds per frame
    std::vector<double> gl;     // of which handing the frame to GL
};

// Frames past the level load, which is timed by the startup benchmarks, not here.
constexpr long kWarmupFrames = 120;

FrameTimes PlayOffscreen(long frames, unsigned seed) {
    testsupport::TempDir data("bench-offscreen");
    app::Options options;
    options.offscreen = options.fast = options.autoplay = options.offline = true;
    options.frames = kWarmupFrames + frames;
    options.seed = seed;
    options.dataDir = data.String();
    FrameTimes times;
    {
        platform::LogCapture quiet;
        app::Application game(options);
        if (!game.Start()) return times;
        const platform::Renderer* renderer = platform::Renderer::Current();
        for (;;) {
            const double glBefore = renderer ? renderer->SubmitSeconds() : 0;
            const auto start = Clock::now();
            const bool more = game.Turn();
            const double whole = std::chrono::duration<double>(Clock::now() - start).count();
            if (game.Stats().frames > kWarmupFrames) {
                times.whole.push_back(whole);
                times.gl.push_back(renderer ? renderer->SubmitSeconds() - glBefore : 0);
            }
            if (!more) break;
        }
        game.Finish();
    }
    return times;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

double Mean(const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x;
    return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

// OFFSCREEN_FRAMES sets how many frames each run times (600 by default).
void BM_OffscreenFrame(benchmark::State& state) {
    const long frames = std::getenv("OFFSCREEN_FRAMES") ? std::atol(std::getenv("OFFSCREEN_FRAMES")) : 600;
    FrameTimes all;
    for (auto _ : state) {
        FrameTimes run = PlayOffscreen(frames, 3);
        if (run.whole.empty()) {
            state.SkipWithError("the game could not start offscreen");
            return;
        }
        all.whole.insert(all.whole.end(), run.whole.begin(), run.whole.end());
        all.gl.insert(all.gl.end(), run.gl.begin(), run.gl.end());
    }
    std::vector<double> own(all.whole.size());
    for (size_t i = 0; i < own.size(); ++i) own[i] = all.whole[i] - all.gl[i];
    state.counters["main_thread_ms"] = Mean(own) * 1e3;
    state.counters["main_thread_median_ms"] = Median(own) * 1e3;
    state.counters["gl_ms"] = Mean(all.gl) * 1e3;
    state.counters["frame_ms"] = Mean(all.whole) * 1e3;
    state.counters["frame_median_ms"] = Median(all.whole) * 1e3;
    state.counters["frames"] = static_cast<double>(all.whole.size());
}
BENCHMARK(BM_OffscreenFrame)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
