// kit-hello: the maker's kit wired into a program of its own, without the game.

#include "examples/kit-hello/HelloOptions.h"
#include "examples/kit-hello/KitHello.h"

int main(int argc, char** argv) {
    int exitCode = 0;
    auto options = kithello::ParseHelloOptions(argc, argv, exitCode);
    if (!options) return exitCode;
    kithello::KitHello hello(std::move(*options));
    return hello.Run();
}
