/*
 * Runs one frame from the engine's render hook: the camera is placed, the draw list is built, the
 * UI is laid out and its list attached, then the device draws and the window swaps. The device
 * exists only when the window has a GL context and setup succeeded. The other methods test that
 * pointer rather than the mode, so a failed setup draws nothing but still updates camera and UI.
 */
#include "platform/render/Renderer.h"

#include <chrono>
#include <exception>

#include "platform/core/Log.h"
#include "platform/render/CameraBrain.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/Window.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/screen/Screen.h"

namespace platform {

Renderer::Renderer(Window* window) : _mode(window ? window->mode() : RenderMode::Headless), _window(window) {
    if (_current) Log::Warning("Renderer: a second renderer replaces the first as the current one");
    _current = this;
    if (_mode != RenderMode::Headless) {
        if (!window->HasGlContext()) {
            Log::Error("Renderer: the window has no GL context (" + window->Error() + "); nothing will be drawn");
        } else {
            try {
                _device = std::make_unique<RenderDevice>();
                _rendererName = _device->RendererName();
            } catch (const std::exception& e) {
                Log::Error(std::string("Renderer: cannot set up OpenGL: ") + e.what());
            }
        }
    }
    if (Engine* engine = Engine::Current()) AttachTo(*engine);
}

Renderer::~Renderer() {
    // The hook captures this, so it must go before the members it uses. The device is released
    // here too, so the window and its context must outlive the renderer.
    Detach();
    _frame.Clear();
    _device.reset();
    // A later renderer may have taken the slot, and its pointer must survive this one's end.
    if (_current == this) _current = nullptr;
}

void Renderer::AttachTo(Engine& engine) {
    Detach();
    _engine = &engine;
    _hook = engine.AddHook(FrameStage::Render, [this] { RenderFrame(); });
}

void Renderer::Detach() {
    // Compares pointers before touching the engine, which may have gone since AttachTo.
    if (_engine && Engine::Current() == _engine) _engine->RemoveHook(_hook);
    _engine = nullptr;
}

void Renderer::RenderFrame() {
    Camera* camera = Camera::main();
    if (camera) {
        if (auto* brain = camera->gameObject().GetComponent<CameraBrain>(); brain && brain->IsActiveAndEnabled())
            brain->LateUpdate();
    }
    // Counts frames without a device too.
    ++_framesRendered;
    if (!_device) {
        if (_uiLayout) _uiLayout();
        return;
    }
    BuildFrameDrawList(camera, Screen::width(), Screen::height(), _frame);
    if (_uiLayout) _uiLayout();
    // A set provider wins even when it returns null; the fixed list is not a fallback then.
    _frame.ui = _uiProvider ? _uiProvider() : _uiList;
    const auto submitStart = std::chrono::steady_clock::now();
    _device->Draw(_frame, Screen::renderWidth(), Screen::renderHeight());
    if (presentEachFrame && _window) {
        _device->Present(_window->DrawableWidth(), _window->DrawableHeight());
        _window->Swap();
    }
    // Covers drawing, presenting and any wait inside the swap, but not list building or UI layout.
    _submitSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - submitStart).count();
}

size_t Renderer::GpuTextureCount() const { return _device ? _device->TextureCount() : 0; }

void Renderer::Finish() {
    if (_device) _device->Finish();
}

std::shared_ptr<Texture2D> Renderer::CaptureFrame() { return _device ? _device->ReadTarget() : nullptr; }

bool Renderer::CaptureScreenshot(const std::string& path) {
    auto frame = CaptureFrame();
    if (!frame) {
        Log::Warning("Renderer: no frame to capture for \"" + path + "\"");
        return false;
    }
    if (!frame->SavePng(path)) {
        Log::Error("Renderer: cannot write \"" + path + "\"");
        return false;
    }
    return true;
}

}  // namespace platform
