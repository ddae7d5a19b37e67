#pragma once

#include "platform/math/Vector.h"

namespace platform {

// Raw input as the window layer (or a test, or the autoplay driver) delivers it. Positions are
// in screen pixels with the origin at the bottom left, y up.
enum class PointerPhase { Down, Move, Up };

struct PointerSample {
    PointerPhase phase;
    Vector2 position;
    int pointerId = 0;  // 0 is the mouse / first finger
};

enum class KeyCode { Escape, Back, F1, F12, Space, Return };

struct KeySample {
    KeyCode key;
    bool down;
};

}  // namespace platform
