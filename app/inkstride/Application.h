#pragma once

#include <memory>

#include "app/inkstride/Options.h"
#include "platform/scene/Engine.h"

namespace app {

// Owns the engine and the device services for one run of the game and drives the frame loop.
class Application {
public:
    explicit Application(Options options);
    ~Application();

    // Runs until quit is requested (signal, window close, frame or level limit). Returns the exit code.
    int Run();

    static void RequestStop();

private:
    bool Setup();
    void Pace(double frameStart);

    Options _options;
    std::unique_ptr<platform::Engine> _engine;
    long _framesRun = 0;
};

}  // namespace app
