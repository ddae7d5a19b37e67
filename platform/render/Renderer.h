#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/render/FrameDrawList.h"
#include "platform/render/RenderMode.h"
#include "platform/uidraw/UiDrawList.h"

namespace platform {

class Engine;
class RenderDevice;
class Window;

// Draws the scene once per frame in the engine's render stage: the camera brain places the main
// camera, the frame's draw list is built on the CPU (opaque meshes, transparent meshes back to
// front, particles, billboards and 3D text, then the UI draw list on top), and in the GL modes it
// is submitted at the render resolution, shown in the window and swapped. Without a device
// (headless) only the camera and the UI layout are brought up to date: no list is built.
class Renderer {
public:
    // `window` none, or a headless one, means headless.
    explicit Renderer(Window* window = nullptr);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    static Renderer* Current() { return _current; }

    RenderMode mode() const { return _mode; }
    bool HasDevice() const { return _device != nullptr; }
    // The GL renderer's name ("llvmpipe (LLVM 15.0.6, 256 bits)"), "none" when headless.
    const std::string& RendererName() const { return _rendererName; }

    // The UI's output for this frame; a provider is asked each frame and wins over a fixed list.
    void SetUiDrawList(const UiDrawList* list) { _uiList = list; }
    void SetUiProvider(std::function<const UiDrawList*()> provider) { _uiProvider = std::move(provider); }
    // Lays the UI out; runs every frame, drawn or not, since pointer hits and game code read
    // the layout. The provider above is asked after it.
    void SetUiLayout(std::function<void()> layout) { _uiLayout = std::move(layout); }

    // Registers on the engine's render stage (done at construction when an engine exists).
    void AttachTo(Engine& engine);
    void Detach();

    // One frame: update the camera, build the list, and draw it in GL modes.
    void RenderFrame();
    const FrameDrawList& LastFrame() const { return _frame; }
    // Main-thread seconds spent so far handing frames to GL: drawing the list, showing and swapping.
    double SubmitSeconds() const { return _submitSeconds; }
    uint64_t FramesRendered() const { return _framesRendered; }

    // The last drawn frame, row 0 at the bottom; none when headless or before the first frame.
    std::shared_ptr<Texture2D> CaptureFrame();
    // Writes the last drawn frame as a PNG; false (with a log line) when there is none or the
    // file cannot be written.
    bool CaptureScreenshot(const std::string& path);

    // Textures living on the GPU now (0 when headless).
    size_t GpuTextureCount() const;

    // Blocks until the GPU has drawn everything sent (no-op when headless).
    void Finish();

    // Off for benchmarks that time drawing without waiting for the window to show it.
    bool presentEachFrame = true;

private:
    static inline Renderer* _current = nullptr;

    RenderMode _mode;
    Window* _window = nullptr;
    std::unique_ptr<RenderDevice> _device;
    std::string _rendererName = "none";
    const UiDrawList* _uiList = nullptr;
    std::function<const UiDrawList*()> _uiProvider;
    std::function<void()> _uiLayout;
    FrameDrawList _frame;
    uint64_t _framesRendered = 0;
    double _submitSeconds = 0;
    Engine* _engine = nullptr;
    uint64_t _hook = 0;
};

}  // namespace platform
