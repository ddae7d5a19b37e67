#pragma once

#include <memory>

#include "app/inkstride/GameLog.h"
#include "app/inkstride/Options.h"
#include "app/inkstride/PlayReport.h"
#include "platform/audio/AudioDevice.h"
#include "platform/debugpanel/DebugPanel.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/scene/Engine.h"
#include "platform/startup/DisplaySettings.h"
#include "platform/uidraw/UiDrawList.h"

namespace app {

// Owns the engine and the device services for one run of the game and drives the frame loop.
class Application {
public:
    explicit Application(Options options);
    ~Application();

    // Runs until quit is requested (signal, window close, frame or level limit). Returns the exit code.
    int Run();

    // Run in pieces, for programs that drive the loop themselves: Start sets the game up (false
    // when it cannot start), each Turn runs one frame and says whether to go on, Finish sends the
    // quit callbacks and returns the exit code.
    bool Start();
    bool Turn();
    int Finish();

    // Frames run so far and the main-thread time spent in their UI pass (layout and draw list).
    struct FrameStats {
        long frames = 0;
        double uiSeconds = 0;
    };
    const FrameStats& Stats() const { return _stats; }

    static void RequestStop();

private:
    bool Setup();
    bool OpenDisplay();
    void OpenAudio();
    bool StartBackend();
    bool BuildGame();
    void Pace(double frameStart);

    Options _options;
    // First, so it outlives everything that logs while it is torn down.
    std::unique_ptr<GameLog> _log;
    platform::DisplaySettings _display;
    // Outlives the engine: the scene's sounds play on it until the scene is gone.
    std::unique_ptr<platform::AudioDevice> _audio;
    std::unique_ptr<platform::Engine> _engine;
    std::unique_ptr<platform::Window> _window;
    std::unique_ptr<platform::Renderer> _renderer;
    platform::UiDrawList _uiList;
    std::unique_ptr<platform::DebugPanel> _debugPanel;
    FrameStats _stats;
    std::unique_ptr<PlayReport> _report;
    platform::ScopedConnection _levelEnded;
};

}  // namespace app
