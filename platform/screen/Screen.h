#pragma once

#include "platform/core/Event.h"
#include "platform/core/ProcessState.h"
#include "platform/math/Vector.h"

namespace platform {

// The drawable surface as the game sees it: its size in pixels, dots per inch, the target frame
// rate and vertical sync. The window layer keeps it current; headless runs take it from settings.
class Screen {
public:
    static int width() { return _width; }
    static int height() { return _height; }
    static Vector2 size() { return {static_cast<float>(_width), static_cast<float>(_height)}; }
    static float dpi() { return _dpi; }
    // Window (or headless) size changed: the layer that owns the surface reports it here.
    static void SetSize(int width, int height);
    static void SetDpi(float dpi) { _dpi = dpi; }

    // Render resolution requested by quality settings; the renderer draws at this size and scales
    // up to the window. 0 means the window size.
    static void SetResolution(int width, int height);
    static int renderWidth() { return _renderWidth > 0 ? _renderWidth : _width; }
    static int renderHeight() { return _renderHeight > 0 ? _renderHeight : _height; }

    static int targetFrameRate() { return _targetFrameRate; }
    static void SetTargetFrameRate(int fps) { _targetFrameRate = fps; }
    static bool vSync() { return _vSync; }
    static void SetVSync(bool on) { _vSync = on; }

    // (width, height) after a size or resolution change.
    static Event<int, int>& SizeChanged();
    static Event<int, int>& ResolutionChanged();

    static void Reset();

private:
    static inline int _width = 540, _height = 960;
    static inline int _renderWidth = 0, _renderHeight = 0;
    static inline float _dpi = 160.0f;
    static inline int _targetFrameRate = 60;
    static inline bool _vSync = true;
    static inline ResetEntry _reset{[] { Reset(); }};
};

}  // namespace platform
