#pragma once

#include <functional>

#include "platform/tween/Sequence.h"
#include "platform/tween/Tween.h"

namespace platform {

// Tweens of a value that lives only in the tween: each update hands the current value to a
// callback (a time-scale ramp, a counting label). Default ease OutQuad, game time.
class DOVirtual {
public:
    static Tween Float(float from, float to, float duration, std::function<void(float)> onValue);
    static Tween Int(int from, int to, float duration, std::function<void(int)> onValue);
    static Tween Vector3(platform::Vector3 from, platform::Vector3 to, float duration,
                         std::function<void(platform::Vector3)> onValue);
    static Tween Color(platform::Color from, platform::Color to, float duration,
                       std::function<void(platform::Color)> onValue);
    // Runs `callback` after `delay` seconds, in real time unless told otherwise. Killing it with
    // complete runs the callback at once.
    static Sequence DelayedCall(float delay, std::function<void()> callback, bool ignoreTimeScale = true);
};

}  // namespace platform
