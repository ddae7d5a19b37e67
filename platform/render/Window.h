#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/core/Event.h"
#include "platform/input/InputEvents.h"
#include "platform/render/RenderMode.h"

union SDL_Event;

namespace platform {

class Engine;

struct WindowOptions {
    RenderMode mode = RenderMode::Window;
    int width = 540;  // window pixels; portrait by default
    int height = 960;
    std::string title = "Inkstride";
    bool resizable = true;
};

// The drawing surface. Window mode opens a desktop window; offscreen mode uses SDL's offscreen
// video driver (no display needed) for the same GL context; headless touches neither SDL video
// nor GL and only reports the size from the options to Screen. In GL modes it owns the context
// (create the Renderer after it and destroy it before). Each frame, in the engine's input stage,
// it turns SDL events into pointer and key samples for the sinks.
class Window {
public:
    explicit Window(WindowOptions options = {});
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    static Window* Current() { return _current; }

    // False when the window or GL context could not be made; Error() says why.
    bool IsOpen() const { return _open; }
    const std::string& Error() const { return _error; }
    RenderMode mode() const { return _options.mode; }
    bool HasGlContext() const { return _glContext != nullptr; }
    // The SDL video driver in use ("x11", "wayland", "offscreen"), empty when headless.
    const std::string& VideoDriver() const { return _driver; }

    // Registers the event pump on the engine's input stage (done at construction when an engine
    // exists); the hook goes when the window or the engine does.
    void AttachTo(Engine& engine);
    void Detach();

    // Reads every pending SDL event (the input hook calls this).
    void PumpEvents();
    // Turns one SDL event into samples, size changes, quit requests and the application's pause
    // and focus (window focus, minimise / restore, the platform's background / foreground).
    void HandleEvent(const SDL_Event& event);
    // Shows the frame drawn into the default framebuffer.
    void Swap();
    // Drawable size in pixels (differs from the window size on high-density screens).
    int DrawableWidth() const;
    int DrawableHeight() const;

    void SetPointerSink(std::function<void(const PointerSample&)> sink) { _pointerSink = std::move(sink); }
    void SetKeySink(std::function<void(const KeySample&)> sink) { _keySink = std::move(sink); }

    // The window was closed (or the system asked the program to quit).
    Event<> QuitRequested;
    // Escape or the Android back key went down.
    Event<> BackPressed;

private:
    bool OpenGl();
    bool CreateWindowAndContext(uint32_t extraFlags);
    void ApplySwapInterval();
    void EmitPointer(PointerPhase phase, float x, float y, int id);
    void EmitKey(KeyCode key, bool down);
    int FingerSlot(int64_t fingerId, bool allocate);
    void HandleWindowEvent(const SDL_Event& event);
    void UpdatePause();
    Engine* TargetEngine() const;

    static inline Window* _current = nullptr;

    WindowOptions _options;
    bool _open = false;
    std::string _error;
    std::string _driver;
    void* _window = nullptr;     // SDL_Window*
    void* _glContext = nullptr;  // SDL_GLContext
    bool _sdlVideo = false;
    int _swapInterval = -2;
    bool _mouseDown = false;
    bool _minimised = false;          // the window is iconified
    bool _inBackground = false;       // the platform sent the application to the background
    std::map<int64_t, int> _fingers;  // SDL finger id -> pointer id
    std::function<void(const PointerSample&)> _pointerSink;
    std::function<void(const KeySample&)> _keySink;
    Engine* _engine = nullptr;
    uint64_t _hook = 0;
};

}  // namespace platform
