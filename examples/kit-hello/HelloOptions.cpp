#include "examples/kit-hello/HelloOptions.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>

namespace kithello {

std::string DefaultHelloDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/kit-hello";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/kit-hello";
    return ".kit-hello";
}

std::optional<HelloOptions> ParseHelloOptions(int argc, char** argv, int& exitCode) {
    HelloOptions o;
    CLI::App cli{"kit-hello: the maker's kit in a program of its own: a panel, a popup, a launch counter and "
                 "the backend handshake."};
    cli.add_flag("--headless", o.headless, "Run without a window and without any GL call");
    cli.add_flag("--offscreen", o.offscreen, "Render without a display (SDL offscreen video driver)");
    cli.add_flag("--offline", o.offline, "Treat the network as unreachable");
    cli.add_flag("--verbose", o.verbose, "Write the kit's own log lines (panels, popups, backend requests)");
    cli.add_flag("--quit-after-handshake", o.quitAfterHandshake,
                 "Quit once the handshake succeeded and the popup is open");
    cli.add_option("--frames", o.frames, "Quit after N frames")->check(CLI::PositiveNumber);
    cli.add_option("--data-dir", o.dataDir, "Folder of the preferences store and the analytics outboxes");
    cli.add_option("--config", o.configFile, "Settings file (JSON), the game's format")->check(CLI::ExistingFile);
    cli.add_option("--screenshot-dir", o.screenshotDir, "Write a PNG of the open popup to this folder");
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
    if (o.dataDir.empty()) o.dataDir = DefaultHelloDataDir();
    return o;
}

}  // namespace kithello
