/*
 * Binds the shared flags to a CLI11 parser and settles which data folder a run uses.
 * AddStartupFlags must come before ParseCommandLine, with the same flags object, since parsing
 * writes into it through the stored references.
 */
#include "platform/startup/StartupFlags.h"

#include <cstdio>
#include <cstdlib>

#include <CLI/CLI.hpp>

namespace platform {

void AddStartupFlags(CLI::App& cli, StartupFlags& flags) {
    cli.add_flag("--headless", flags.headless, "Run without a window and without any GL call");
    cli.add_flag("--offscreen", flags.offscreen, "Render without a display (SDL offscreen video driver)");
    cli.add_flag("--offline", flags.offline, "Treat the network as unreachable");
    cli.add_option("--data-dir", flags.dataDir, "Folder of the preferences store and the outboxes");
    cli.add_option("--config", flags.configFile, "Settings file (JSON) merged over the built-in defaults")
        ->check(CLI::ExistingFile);
    cli.add_option("--screenshot-dir", flags.screenshotDir, "Write PNG screenshots to this folder");
}

std::optional<int> ParseCommandLine(CLI::App& cli, int argc, char** argv, const StartupFlags& flags) {
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 reports a help request as a ParseError too; exit() prints the help or the error
        // and returns the matching code, 0 for help.
        return cli.exit(e);
    }
    if (flags.headless && flags.offscreen) {
        std::fprintf(stderr, "--headless and --offscreen exclude each other\n");
        return 2;
    }
    return std::nullopt;
}

std::string DefaultDataDir(std::string_view appName) {
    const std::string name(appName);
    // A variable that is set but empty counts as unset; otherwise the path would begin at "/".
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/" + name;
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/" + name;
    // Relative to the working directory: "game" gives ".game".
    return "." + name;
}

std::string DataDirFor(const StartupFlags& flags, const DisplaySettings& settings, std::string_view appName) {
    if (!flags.dataDir.empty()) return flags.dataDir;
    // The default is worked out even when the settings name a folder, which costs only the
    // environment lookups.
    return settings.dataDir.value_or(DefaultDataDir(appName));
}

}  // namespace platform
