// whole-game: plays levels of the whole game headless on the manual clock (frames of 1/60 s) and
// writes the trace. The same options give the same trace, so two builds can be compared line by
// line; the level cycle's rules are checked on the way.
#include <cstdio>
#include <string>

#include <CLI/CLI.hpp>

#include "platform/core/Log.h"
#include "testsupport/wholegame/WholeGame.h"
#include "testsupport/wholegame/WholeGameRules.h"

// NOLINTNEXTLINE(bugprone-exception-escape): a fault past start-up is a bug; std::terminate shows it
int main(int argc, char** argv) {
    testsupport::WholeGameOptions options;
    int levels = 3;
    bool verbose = false;
    CLI::App cli{"Plays the whole game on the manual clock and writes its trace."};
    cli.add_option("--seed", options.seed, "Seed of the run")->capture_default_str();
    cli.add_option("--levels", levels, "Levels to finish")->check(CLI::PositiveNumber)->capture_default_str();
    cli.add_option("--trace", options.tracePath, "Trace file to write (JSON lines)")->required();
    cli.add_option("--time-scale", options.timeScale, "Global time scale from the start")
        ->check(CLI::Range(0.05f, 4.0f))
        ->capture_default_str();
    cli.add_option("--data-dir", options.dataDir, "Data folder (kept; a fresh temporary one by default)");
    cli.add_flag("--verbose", verbose, "Echo the game's log lines");
    CLI11_PARSE(cli, argc, argv);

    platform::LogCapture log(verbose);
    testsupport::WholeGame game(options);
    if (auto started = game.Start(); !started.Ok()) {
        std::fprintf(stderr, "whole-game: %s\n", started.Error().c_str());
        return 1;
    }
    const bool finished = game.PlayLevels(levels);
    auto broken = testsupport::CheckWholeGame(game, testsupport::RulesFor(game.tuning()));
    for (const auto& line : broken) std::fprintf(stderr, "whole-game: %s\n", line.c_str());
    if (!finished)
        std::fprintf(stderr, "whole-game: the game stalled after %d of %d levels\n", game.LevelsEnded(), levels);
    std::printf("%d levels, %zu frames, %.1f s of real time; trace in %s\n", game.LevelsEnded(), game.Frames().size(),
                game.RealTime(), options.tracePath.c_str());
    return finished && broken.empty() ? 0 : 1;
}
