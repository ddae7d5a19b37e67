#pragma once

#include <optional>
#include <string>

namespace app {

// Command line of the game program.
struct Options {
    bool headless = false;
    bool offscreen = false;
    bool autoplay = false;
    bool fast = false;
    bool offline = false;
    bool renderDemo = false;
    bool verbose = false;
    std::optional<int> levels;
    std::optional<long> frames;
    std::optional<unsigned> seed;
    std::string dataDir;
    std::string configFile;
    std::string screenshotDir;
    std::string traceFile;
};

// Parses argv. Returns none and sets `exitCode` when the program should stop at once (help shown,
// or a bad flag reported on stderr).
std::optional<Options> ParseOptions(int argc, char** argv, int& exitCode);

// "$XDG_DATA_HOME/inkstride", else "~/.local/share/inkstride".
std::string DefaultDataDir();

}  // namespace app
