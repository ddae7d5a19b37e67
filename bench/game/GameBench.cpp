// The whole game headless on the fixed step with autoplay: whole levels (painting, preparing,
// countdown, race, game over, the next load) against the race-only loop of bench_race in the
// same process, and the share of a frame the UI pass takes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/inkstride/Application.h"
#include "bench/race/RaceRun.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "platform/uidraw/UiDrawList.h"
#include "testsupport/tempdir/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

struct GameRun {
    double simulatedSeconds = 0;
    double wallSeconds = 0;
    long frames = 0;
    double uiSeconds = 0;
    double uiUnchangedUs = 0;  // one draw list of the live game's UI, nothing changed
    double uiOneTextUs = 0;    // the same with one label's text changed
};

// Times the UI draw list of the running game: unchanged, and with one text changed each time.
void MeasureUiPass(GameRun& run) {
    platform::UiDrawList list;
    constexpr int kRounds = 200;
    platform::UiSystem::BuildDrawList(list);
    auto t0 = Clock::now();
    for (int i = 0; i < kRounds; ++i) platform::UiSystem::BuildDrawList(list);
    run.uiUnchangedUs = Seconds(t0) * 1e6 / kRounds;
    platform::Text* label = platform::Engine::Get().scene().FindFirst<platform::Text>();
    if (!label) return;
    std::string original = label->text();
    t0 = Clock::now();
    for (int i = 0; i < kRounds; ++i) {
        label->SetText(std::to_string(i));
        platform::UiSystem::BuildDrawList(list);
    }
    run.uiOneTextUs = Seconds(t0) * 1e6 / kRounds;
    label->SetText(original);
}

GameRun PlayLevels(int levels, unsigned seed) {
    testsupport::TempDir data("bench-game");
    app::Options options;
    options.headless = options.fast = options.autoplay = options.offline = true;
    options.levels = levels;
    options.seed = seed;
    options.dataDir = data.String();
    GameRun run;
    {
        platform::LogCapture quiet;
        app::Application game(options);
        if (!game.Start()) return run;
        bool measured = false;
        auto t0 = Clock::now();
        while (game.Turn()) {
            // Halfway into the run the game shows its in-race HUD: time the UI there.
            if (!measured && game.Stats().frames == 1500) {
                double wall = Seconds(t0);
                MeasureUiPass(run);
                measured = true;
                t0 = Clock::now() - std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(wall));
            }
        }
        run.wallSeconds = Seconds(t0);
        run.simulatedSeconds = platform::Time::unscaledTime();
        run.frames = game.Stats().frames;
        run.uiSeconds = game.Stats().uiSeconds;
        game.Finish();
    }
    return run;
}

// GAME_LEVELS sets how many levels each run plays (3 by default).
void BM_WholeGame(benchmark::State& state) {
    const int levels = std::getenv("GAME_LEVELS") ? std::atoi(std::getenv("GAME_LEVELS")) : 3;
    double gameSim = 0, gameWall = 0, ui = 0, raceSim = 0, raceWall = 0, unchanged = 0, oneText = 0;
    long frames = 0;
    for (auto _ : state) {
        GameRun g = PlayLevels(levels, 3);
        racebench::RaceResult r = racebench::RunRace("Meadow", false);
        gameSim += g.simulatedSeconds;
        gameWall += g.wallSeconds;
        ui += g.uiSeconds;
        frames += g.frames;
        unchanged += g.uiUnchangedUs;
        oneText += g.uiOneTextUs;
        raceSim += r.simulatedSeconds;
        raceWall += r.wallSeconds;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["game_sim_s_per_wall_s"] = gameSim / gameWall;
    state.counters["race_sim_s_per_wall_s"] = raceSim / raceWall;
    state.counters["game_vs_race"] = (gameSim / gameWall) / (raceSim / raceWall);
    state.counters["ui_share"] = ui / gameWall;
    state.counters["us_per_frame"] = gameWall * 1e6 / static_cast<double>(frames);
    state.counters["ui_list_unchanged_us"] = unchanged / n;
    state.counters["ui_list_one_text_us"] = oneText / n;
}
BENCHMARK(BM_WholeGame)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
