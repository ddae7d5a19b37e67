/*
 * Builds a window and, once it is open, connects its input and the UI to it.
 */
#include "platform/startup/Display.h"

#include "platform/input/Input.h"
#include "platform/ui/UiSystem.h"

namespace platform {

Result<std::unique_ptr<Window>> OpenDisplay(RenderMode mode, const DisplaySettings& settings) {
    WindowOptions options;
    options.mode = mode;
    options.width = settings.windowWidth;
    options.height = settings.windowHeight;
    auto window = std::make_unique<Window>(options);
    // Returning here destroys the window before any sink is set or the UI attached; its error text
    // has already been copied into the message.
    if (!window->IsOpen()) return Failure{"Cannot open the display: " + window->Error()};
    window->SetPointerSink([](const PointerSample& s) { Input::Inject(s); });
    window->SetKeySink([](const KeySample& s) { Input::Inject(s); });
    UiSystem::Attach();
    return window;
}

}  // namespace platform
