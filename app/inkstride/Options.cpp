/*
 * Turns the command line into an Options value with CLI11. The shared start-up flags and the
 * game's own are registered on one parser and write straight into the same object, so flags left
 * out keep their defaults.
 */
#include "app/inkstride/Options.h"

#include <CLI/CLI.hpp>

namespace app {

namespace {

// A count of things to wait for: zero or less would never end the run the way it asks.
CLI::Validator AtLeastOne() {
    // CLI11 takes an empty string as acceptance and anything else as the error to show: "3"
    // passes, while "0" and "abc" each get their own message.
    return CLI::Validator(
        [](std::string& text) -> std::string {
            long value = 0;
            if (!CLI::detail::lexical_cast(text, value)) return "must be a whole number, not " + text;
            return value >= 1 ? std::string() : "must be at least 1";
        },
        "N>=1");
}

}  // namespace

std::optional<Options> ParseOptions(int argc, char** argv, int& exitCode) {
    Options o;
    CLI::App cli{"Inkstride: paint body parts with limited ink, then race the bots to the finish."};
    platform::AddStartupFlags(cli, o);
    cli.add_flag("--autoplay", o.autoplay, "A built-in player paints the canvases and runs the races");
    // Left empty when the flag is absent, which means no limit; the same holds for --frames.
    cli.add_option("--levels", o.levels, "Quit after N finished levels")->check(AtLeastOne());
    cli.add_option("--frames", o.frames, "Quit after N frames")->check(AtLeastOne());
    cli.add_flag("--fast", o.fast, "Advance the clocks 1/60 s per frame without waiting");
    cli.add_option("--seed", o.seed, "Seed of the random source");
    cli.add_option("--trace", o.traceFile, "Write one JSON object per game event to this file");
    cli.add_flag("--verbose", o.verbose, "Show every log line on the console, not only the errors");
    cli.add_flag("--render-demo", o.renderDemo, "Draw the renderer's demo scene, write one PNG and exit");
    // A value here means the program should stop, so exitCode is written only in that case and is
    // untouched after a successful parse.
    if (auto stop = platform::ParseCommandLine(cli, argc, argv, o)) {
        exitCode = *stop;
        return std::nullopt;
    }
    return o;
}

}  // namespace app
