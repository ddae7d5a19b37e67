#pragma once

#include <optional>
#include <string_view>

namespace platform {

// How the program draws: a desktop window, an offscreen GL surface (no display needed, same
// pixels as the window), or headless (no SDL video and no GL call at all).
enum class RenderMode { Window, Offscreen, Headless };

constexpr std::string_view RenderModeName(RenderMode mode) {
    switch (mode) {
        case RenderMode::Window:
            return "window";
        case RenderMode::Offscreen:
            return "offscreen";
        case RenderMode::Headless:
            return "headless";
    }
    return "unknown";
}

// The mode the command-line flags ask for: --headless wins over --offscreen; neither is a window.
constexpr RenderMode RenderModeFromFlags(bool headless, bool offscreen) {
    return headless ? RenderMode::Headless : (offscreen ? RenderMode::Offscreen : RenderMode::Window);
}

}  // namespace platform
