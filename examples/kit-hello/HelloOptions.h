#pragma once

#include <optional>
#include <string>

#include "platform/startup/StartupFlags.h"

namespace kithello {

// Command line of kit-hello: the engine's start-up flags and the example's own.
struct HelloOptions : platform::StartupFlags {
    // The kit's own log lines (every ZepLog), off in a shipped game.
    bool verbose = false;
    // Quit once the handshake succeeded and the popup is open (exit 3 if --frames ran out first).
    bool quitAfterHandshake = false;
    std::optional<long> frames;
};

// Parses argv. Returns none and sets `exitCode` when the program should stop at once.
std::optional<HelloOptions> ParseHelloOptions(int argc, char** argv, int& exitCode);

// The name of the example's folder under the user's data folder.
constexpr const char* HelloDataDirName = "kit-hello";

}  // namespace kithello
