#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/render/RenderMode.h"
#include "platform/startup/DisplaySettings.h"

namespace CLI {
class App;
}

namespace platform {

// The command-line flags every program on the engine shares.
struct StartupFlags {
    bool headless = false;
    bool offscreen = false;
    bool offline = false;
    std::string dataDir;
    std::string configFile;
    std::string screenshotDir;

    RenderMode Mode() const { return RenderModeFromFlags(headless, offscreen); }
};

// Adds --headless, --offscreen, --offline, --data-dir, --config (an existing file) and
// --screenshot-dir to `cli`, writing into `flags`.
void AddStartupFlags(CLI::App& cli, StartupFlags& flags);

// Parses argv. Returns the exit code to leave with when the program should stop at once: help
// shown, a bad flag, or --headless together with --offscreen (reported on stderr).
std::optional<int> ParseCommandLine(CLI::App& cli, int argc, char** argv, const StartupFlags& flags);

// "$XDG_DATA_HOME/<appName>", else "~/.local/share/<appName>", else ".<appName>".
std::string DefaultDataDir(std::string_view appName);

// The data folder a run uses: --data-dir wins over the settings file, which wins over the
// default for `appName`.
std::string DataDirFor(const StartupFlags& flags, const DisplaySettings& settings, std::string_view appName);

}  // namespace platform
