/*
 * Opens the SDL window and OpenGL context for the chosen render mode, and translates SDL events
 * into engine input. The constructor sets the screen size, opens the surface unless headless, and
 * hooks PumpEvents into the current engine's input stage. From there events flow through
 * HandleEvent to the pointer and key sinks, the quit and back events, and the engine's pause and
 * focus state. The _sdlVideo flag records whether an SDL_QuitSubSystem is still owed, which the
 * fallback path and the destructor both rely on.
 */
#include "platform/render/Window.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/core/Log.h"
#include "platform/render/Screenshots.h"
#include "platform/scene/Engine.h"
#include "platform/screen/Screen.h"

namespace platform {

namespace {

// Mesa unloads its driver when the last context goes and loads it again for the next one; keeping
// it mapped makes re-creating windows cheap and keeps the driver's own allocations reachable for
// leak checkers.
void PinGlDriver() {
    // RTLD_NOLOAD finds a library that is already mapped and loads nothing new, while
    // RTLD_NODELETE makes it stay mapped. The returned handle is not needed for that, so it is
    // dropped.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) -> int {
            std::string_view name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find("/dri/") != std::string_view::npos && name.ends_with("_dri.so"))
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            // Zero tells dl_iterate_phdr to go on to the next loaded object.
            return 0;
        },
        nullptr);
}

// SDL reads these when it creates the window and the context, so they must be set before
// SDL_CreateWindow.
void SetGlAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
}

}  // namespace

// A failed open does not throw: the object exists with IsOpen() false and the reason in Error().
// The size from the options is what headless mode keeps; OpenGl replaces it with the size the
// window really got.
Window::Window(WindowOptions options) : _options(std::move(options)) {
    if (_current) Log::Warning("Window: a second window replaces the first as the current one");
    _current = this;
    Screen::SetSize(_options.width, _options.height);
    if (_options.mode == RenderMode::Headless) {
        _open = true;
    } else {
        _open = OpenGl();
        if (!_open) Log::Error("Window: " + _error);
    }
    if (Engine* engine = Engine::Current()) AttachTo(*engine);
}

// Teardown runs opposite to creation: the hook goes first so the engine cannot call into a dead
// window, then the context, its window and the video subsystem.
Window::~Window() {
    Detach();
    if (_glContext) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_glContext));
    if (_window) SDL_DestroyWindow(static_cast<SDL_Window*>(_window));
    if (_sdlVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // A newer window may have taken over as the current one and must stay so.
    if (_current == this) _current = nullptr;
}

// Stores the window and context once both exist. On failure it destroys what it made and leaves
// the members null, so OpenGl can try again with another driver.
bool Window::CreateWindowAndContext(uint32_t extraFlags) {
    SetGlAttributes();
    uint32_t flags = SDL_WINDOW_OPENGL | extraFlags;
    if (_options.resizable && _options.mode == RenderMode::Window) flags |= SDL_WINDOW_RESIZABLE;
    if (_options.mode == RenderMode::Window) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    auto* w = SDL_CreateWindow(_options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, _options.width,
                               _options.height, flags);
    if (!w) {
        _error = std::string("cannot create the window: ") + SDL_GetError();
        return false;
    }
    SDL_GLContext ctx = SDL_GL_CreateContext(w);
    if (!ctx) {
        _error = std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError();
        SDL_DestroyWindow(w);
        return false;
    }
    SDL_GL_MakeCurrent(w, ctx);
    _window = w;
    _glContext = ctx;
    return true;
}

bool Window::OpenGl() {
    bool offscreen = _options.mode == RenderMode::Offscreen;
    // The video driver is picked at SDL_Init, so the offscreen choice must come first.
    if (offscreen) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    bool ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (!ok) _error = std::string("cannot start SDL video: ") + SDL_GetError();
    // True means one SDL_QuitSubSystem is due for this window.
    _sdlVideo = ok;
    if (ok) ok = CreateWindowAndContext(offscreen ? SDL_WINDOW_HIDDEN : 0);
    if (!ok && offscreen && std::getenv("DISPLAY")) {
        // Without a working offscreen driver a hidden X window gives the same pixels.
        Log::Warning("Window: offscreen driver failed (" + _error + "); using a hidden window on the display");
        // The driver is fixed while the video subsystem runs, so it has to stop before the x11
        // hint can take effect.
        if (_sdlVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
        ok = _sdlVideo = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        if (!ok) _error = std::string("cannot start SDL video: ") + SDL_GetError();
        if (ok) ok = CreateWindowAndContext(SDL_WINDOW_HIDDEN);
    }
    // The hint is global to the process; without the reset a later window in another mode would
    // inherit the driver.
    if (offscreen) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (!ok) {
        // Clearing the flag after this keeps the destructor from quitting the subsystem a second
        // time.
        if (_sdlVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        _sdlVideo = false;
        return false;
    }
    // Has to follow context creation, as the search covers just the libraries already loaded.
    PinGlDriver();
    const char* driver = SDL_GetCurrentVideoDriver();
    _driver = driver ? driver : "";
    int w = _options.width, h = _options.height;
    // The window manager may grant another size than the one asked for.
    SDL_GetWindowSize(static_cast<SDL_Window*>(_window), &w, &h);
    Screen::SetSize(w, h);
    if (_options.mode == RenderMode::Window) {
        float ddpi = 0;
        // When the display reports no usable DPI, Screen keeps the value it had.
        if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(static_cast<SDL_Window*>(_window)), &ddpi, nullptr, nullptr) ==
                0 &&
            ddpi > 0)
            Screen::SetDpi(ddpi);
    }
    ApplySwapInterval();
    return true;
}

void Window::AttachTo(Engine& engine) {
    // Dropping the old hook first means that attaching twice does not pump events from two hooks.
    Detach();
    _engine = &engine;
    _hook = engine.AddHook(FrameStage::Input, [this] { PumpEvents(); });
}

void Window::Detach() {
    // An engine that is no longer current may already be destroyed, so its pointer is compared but
    // not followed.
    if (_engine && Engine::Current() == _engine) _engine->RemoveHook(_hook);
    _engine = nullptr;
}

int Window::DrawableWidth() const {
    if (!_window) return Screen::width();
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(_window), &w, &h);
    return w;
}

int Window::DrawableHeight() const {
    if (!_window) return Screen::height();
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(_window), &w, &h);
    return h;
}

void Window::ApplySwapInterval() {
    if (!_glContext) return;
    int want = Screen::vSync() ? 1 : 0;
    // The initial -2 equals neither 0 nor 1, so the first call with a context gets through.
    if (want == _swapInterval) return;
    // Stored before the attempt, so a refused setting is not retried and warned about at every
    // swap.
    _swapInterval = want;
    // Offscreen surfaces have no vertical blank; a refusal there is expected.
    if (SDL_GL_SetSwapInterval(want) != 0 && _options.mode == RenderMode::Window && want == 1)
        Log::Warning(std::string("Window: vertical sync is not available: ") + SDL_GetError());
}

void Window::Swap() {
    if (!_window) return;
    // Checked at each swap, so a change of Screen::vSync() takes effect without reopening the
    // window.
    ApplySwapInterval();
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(_window));
}

void Window::PumpEvents() {
    if (!_sdlVideo) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e);
}

void Window::EmitPointer(PointerPhase phase, float x, float y, int id) {
    if (_pointerSink) _pointerSink(PointerSample{phase, {x, y}, id});
}

void Window::EmitKey(KeyCode key, bool down) {
    // Listeners of BackPressed run before the key sink sees the same press.
    if (down && (key == KeyCode::Escape || key == KeyCode::Back)) BackPressed.Raise();
    if (_keySink) _keySink(KeySample{key, down});
}

// Maps SDL's arbitrary finger ids to small pointer ids by taking the lowest free slot: with 0 and
// 2 in use, a new finger gets 1. An unknown finger yields -1 unless allocate is set.
int Window::FingerSlot(int64_t fingerId, bool allocate) {
    if (auto it = _fingers.find(fingerId); it != _fingers.end()) return it->second;
    if (!allocate) return -1;
    int slot = 0;
    while (std::any_of(_fingers.begin(), _fingers.end(), [slot](const auto& f) { return f.second == slot; })) ++slot;
    _fingers[fingerId] = slot;
    return slot;
}

// The fallback lets pause and focus changes reach the current engine even when the window is not
// attached.
Engine* Window::TargetEngine() const { return _engine ? _engine : Engine::Current(); }

// Minimised and in the background are both "paused": the application resumes only when neither
// holds any more, and the engine passes on only the changes.
void Window::UpdatePause() {
    if (Engine* engine = TargetEngine()) engine->SetAppPaused(_minimised || _inBackground);
}

void Window::HandleWindowEvent(const SDL_Event& e) {
    switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            Screen::SetSize(e.window.data1, e.window.data2);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            QuitRequested.Raise();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // One expression serves both cases: gained passes true, lost passes false.
            if (Engine* engine = TargetEngine()) engine->SetAppFocused(e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            _minimised = true;
            UpdatePause();
            break;
        // A minimised window may come back maximised without a "restored".
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            _minimised = false;
            UpdatePause();
            break;
        default:
            break;
    }
}

void Window::HandleEvent(const SDL_Event& e) {
    // Read anew for each event, so a resize earlier in the queue already counts for the pointer
    // events behind it.
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    // SDL rows count from the top; samples use the bottom-left origin at pixel centres.
    auto flipY = [h](float y) { return h - y - 0.5f; };
    switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            QuitRequested.Raise();
            break;
        case SDL_WINDOWEVENT:
            HandleWindowEvent(e);
            break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            _inBackground = true;
            UpdatePause();
            break;
        case SDL_APP_WILLENTERFOREGROUND:
        case SDL_APP_DIDENTERFOREGROUND:
            _inBackground = false;
            UpdatePause();
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // SDL also reports touches as mouse events; the finger cases below handle those, and
            // letting both through would double the samples.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            _mouseDown = e.type == SDL_MOUSEBUTTONDOWN;
            // At a height of 960, a click in row 0 gives y = 959.5 and one in row 959 gives 0.5.
            // The mouse uses pointer id 0, the same slot a lone finger gets.
            EmitPointer(_mouseDown ? PointerPhase::Down : PointerPhase::Up, static_cast<float>(e.button.x) + 0.5f,
                        flipY(static_cast<float>(e.button.y)), 0);
            break;
        case SDL_MOUSEMOTION:
            // The mouse stands in for a finger: it only moves while pressed.
            if (e.motion.which == SDL_TOUCH_MOUSEID || !_mouseDown) break;
            EmitPointer(PointerPhase::Move, static_cast<float>(e.motion.x) + 0.5f,
                        flipY(static_cast<float>(e.motion.y)), 0);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            bool down = e.type == SDL_FINGERDOWN;
            // Only a press may claim a slot; a move or lift whose press was not seen gets -1 and
            // is dropped.
            int id = FingerSlot(e.tfinger.fingerId, down);
            if (id < 0) break;
            PointerPhase phase =
                down ? PointerPhase::Down : (e.type == SDL_FINGERUP ? PointerPhase::Up : PointerPhase::Move);
            // Finger positions are fractions of the window, not pixels, so they are scaled and get
            // no half-pixel shift: y = 0.25 at height 960 becomes 720.
            EmitPointer(phase, e.tfinger.x * w, h - e.tfinger.y * h, id);
            // Released after the Up sample has gone out with its id, which frees the slot for the
            // next finger.
            if (e.type == SDL_FINGERUP) _fingers.erase(e.tfinger.fingerId);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // A held key repeats its down event; the sink sees just the first.
            if (e.key.repeat) break;
            bool down = e.type == SDL_KEYDOWN;
            std::optional<KeyCode> key;
            switch (e.key.keysym.sym) {
                case SDLK_ESCAPE:
                    key = KeyCode::Escape;
                    break;
                case SDLK_AC_BACK:
                    key = KeyCode::Back;
                    break;
                case SDLK_F1:
                    key = KeyCode::F1;
                    break;
                case SDLK_F12:
                    key = KeyCode::F12;
                    break;
                case SDLK_SPACE:
                    key = KeyCode::Space;
                    break;
                case SDLK_RETURN:
                    key = KeyCode::Return;
                    break;
                default:
                    break;
            }
            if (!key) break;
            // The capture does not consume the key: F12 still goes on to the sink.
            if (*key == KeyCode::F12 && down && Screenshots::Enabled()) Screenshots::TakeNumbered();
            EmitKey(*key, down);
            break;
        }
        default:
            break;
    }
}

}  // namespace platform
