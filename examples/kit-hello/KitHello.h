#pragma once

#include <memory>

#include "examples/kit-hello/HelloOptions.h"
#include "platform/core/Event.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/scene/Engine.h"
#include "platform/startup/DisplaySettings.h"
#include "platform/uidraw/UiDrawList.h"

namespace kithello {

// One run of the example: the device services, the kit's scene objects and the frame loop.
class KitHello {
public:
    explicit KitHello(HelloOptions options);
    ~KitHello();

    // Runs until quit (window closed, signal, --frames, --quit-after-handshake). Returns the exit code.
    int Run();

private:
    bool Setup();
    bool StartBackend();
    bool OpenDisplay();
    void BuildScene();
    void WatchProgress();

    HelloOptions _options;
    platform::DisplaySettings _display;
    std::unique_ptr<platform::Engine> _engine;
    std::unique_ptr<platform::Window> _window;
    std::unique_ptr<platform::Renderer> _renderer;
    platform::UiDrawList _uiList;
    bool _popupShown = false;
    bool _screenshotDue = false;
    std::vector<platform::ScopedConnection> _connections;
};

}  // namespace kithello
