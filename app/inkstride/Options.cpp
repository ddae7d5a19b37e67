#include "app/inkstride/Options.h"

#include <CLI/CLI.hpp>
#include <cstdlib>

namespace app {

std::string DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/inkstride";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/inkstride";
    return ".inkstride";
}

namespace {

// A count of things to wait for: zero or less would never end the run the way it asks.
CLI::Validator AtLeastOne() {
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
    cli.add_flag("--headless", o.headless, "Run without a window and without any GL call");
    cli.add_flag("--offscreen", o.offscreen, "Render without a display (SDL offscreen video driver)");
    cli.add_flag("--autoplay", o.autoplay, "A built-in player paints the canvases and runs the races");
    cli.add_option("--levels", o.levels, "Quit after N finished levels")->check(AtLeastOne());
    cli.add_option("--frames", o.frames, "Quit after N frames")->check(AtLeastOne());
    cli.add_flag("--fast", o.fast, "Advance the clocks 1/60 s per frame without waiting");
    cli.add_option("--seed", o.seed, "Seed of the random source");
    cli.add_option("--data-dir", o.dataDir, "Folder of the preferences store and the outboxes");
    cli.add_option("--config", o.configFile, "Settings file (JSON) merged over the built-in defaults")
        ->check(CLI::ExistingFile);
    cli.add_flag("--offline", o.offline, "Treat the network as unreachable");
    cli.add_option("--screenshot-dir", o.screenshotDir, "Write PNG screenshots to this folder");
    cli.add_option("--trace", o.traceFile, "Write one JSON object per game event to this file");
    cli.add_flag("--render-demo", o.renderDemo, "Draw the renderer's demo scene, write one PNG and exit");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        exitCode = cli.exit(e);
        return std::nullopt;
    }
    if (o.headless && o.offscreen) {
        std::fprintf(stderr, "--headless and --offscreen exclude each other\n");
        exitCode = 2;
        return std::nullopt;
    }
    return o;
}

}  // namespace app
