/*
 * Turns the command line into a HelloOptions, joining the engine's shared start-up flags with the
 * example's own.
 */
#include "examples/kit-hello/HelloOptions.h"

#include <CLI/CLI.hpp>

namespace kithello {

std::optional<HelloOptions> ParseHelloOptions(int argc, char** argv, int& exitCode) {
    HelloOptions o;
    CLI::App cli{
        "kit-hello: the maker's kit in a program of its own: a panel, a popup, a launch counter and "
        "the backend handshake."};
    platform::AddStartupFlags(cli, o);
    // The parser writes through references into o, so o must stay in place until parsing is done.
    // An absent --frames leaves the optional empty, meaning no frame limit.
    cli.add_flag("--verbose", o.verbose, "Write the kit's own log lines (panels, popups, backend requests)");
    cli.add_flag("--quit-after-handshake", o.quitAfterHandshake,
                 "Quit once the handshake succeeded and the popup is open");
    cli.add_option("--frames", o.frames, "Quit after N frames")->check(CLI::PositiveNumber);
    if (auto stop = platform::ParseCommandLine(cli, argc, argv, o)) {
        exitCode = *stop;
        return std::nullopt;
    }
    return o;
}

}  // namespace kithello
