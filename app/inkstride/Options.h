#pragma once

#include <optional>
#include <string>

#include "platform/startup/StartupFlags.h"

namespace app {

// Command line of the game program: the engine's start-up flags and the game's own.
struct Options : platform::StartupFlags {
    bool autoplay = false;
    bool fast = false;
    bool renderDemo = false;
    bool verbose = false;
    std::optional<int> levels;
    std::optional<long> frames;
    std::optional<unsigned> seed;
    std::string traceFile;
};

// Parses argv. Returns none and sets `exitCode` when the program should stop at once (help shown,
// or a bad flag reported on stderr).
std::optional<Options> ParseOptions(int argc, char** argv, int& exitCode);

// The name of the game's folder under the user's data folder.
constexpr const char* DataDirName = "inkstride";

}  // namespace app
