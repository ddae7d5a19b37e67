/*
 * Stores surface sizes in shared static state and announces changes through two events.
 */
#include "platform/screen/Screen.h"
#include "platform/core/ProcessState.h"

namespace platform {

void Screen::SetSize(int width, int height) {
    // An unchanged size raises nothing, so repeated reports are harmless.
    if (width == _width && height == _height) return;
    _width = width;
    _height = height;
    SizeChanged().Raise(width, height);
}

void Screen::SetResolution(int width, int height) {
    _renderWidth = width;
    _renderHeight = height;
    // Raised even when nothing changed, with the effective size: a request of 0 × 0 in a 540 × 960
    // window reports 540 and 960.
    ResolutionChanged().Raise(renderWidth(), renderHeight());
}

Event<int, int>& Screen::SizeChanged() {
    static StaticEvent<int, int> e;
    return e;
}

Event<int, int>& Screen::ResolutionChanged() {
    static StaticEvent<int, int> e;
    return e;
}

// Repeats the header's initial values, so keep both in step; no event is raised.
void Screen::Reset() {
    _width = 540;
    _height = 960;
    _renderWidth = _renderHeight = 0;
    _dpi = 160.0f;
    _targetFrameRate = 60;
    _vSync = true;
}

}  // namespace platform
