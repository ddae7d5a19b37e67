#pragma once

#include <optional>
#include <string>

namespace kithello {

// Command line of kit-hello.
struct HelloOptions {
    bool headless = false;
    bool offscreen = false;
    bool offline = false;
    // The kit's own log lines (every ZepLog), off in a shipped game.
    bool verbose = false;
    // Quit once the handshake succeeded and the popup is open (exit 3 if --frames ran out first).
    bool quitAfterHandshake = false;
    std::optional<long> frames;
    std::string dataDir;
    std::string configFile;
    // Where the picture of the open popup goes (none: no picture).
    std::string screenshotDir;
};

// Parses argv. Returns none and sets `exitCode` when the program should stop at once.
std::optional<HelloOptions> ParseHelloOptions(int argc, char** argv, int& exitCode);

// "$XDG_DATA_HOME/kit-hello", else "~/.local/share/kit-hello".
std::string DefaultHelloDataDir();

}  // namespace kithello
