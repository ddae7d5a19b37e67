/*
 * Drives values that exist only inside a tween. One template keeps the current value in shared
 * storage, lets the tween read and write it there, and passes each written value to the callback.
 * A delayed call is a sequence with one interval and a completion callback.
 */
#include "platform/tween/DOVirtual.h"

#include <memory>

namespace platform {

namespace {

template <Tweenable T>
Tween Virtual(T from, T to, float duration, std::function<void(T)> onValue) {
    // Both lambdas hold this storage, so it lives as long as they do. It begins at `from`, which
    // is what the getter returns when the tween reads its start value.
    auto value = std::make_shared<T>(from);
    return Tween::To<T>([value] { return *value; },
                        [value, onValue = std::move(onValue)](T v) {
                            *value = v;
                            if (onValue) onValue(v);
                        },
                        to, duration);
}

}  // namespace

Tween DOVirtual::Float(float from, float to, float duration, std::function<void(float)> onValue) {
    return Virtual<float>(from, to, duration, std::move(onValue));
}

Tween DOVirtual::Int(int from, int to, float duration, std::function<void(int)> onValue) {
    return Virtual<int>(from, to, duration, std::move(onValue));
}

Tween DOVirtual::Vector3(platform::Vector3 from, platform::Vector3 to, float duration,
                         std::function<void(platform::Vector3)> onValue) {
    return Virtual<platform::Vector3>(from, to, duration, std::move(onValue));
}

Tween DOVirtual::Color(platform::Color from, platform::Color to, float duration,
                       std::function<void(platform::Color)> onValue) {
    return Virtual<platform::Color>(from, to, duration, std::move(onValue));
}

Sequence DOVirtual::DelayedCall(float delay, std::function<void()> callback, bool ignoreTimeScale) {
    // `ignoreTimeScale` becomes the real-time flag. With no manager current the chain works on an
    // empty handle and the callback never runs.
    return Sequence::Create().AppendInterval(delay).OnComplete(std::move(callback)).SetUpdate(ignoreTimeScale);
}

}  // namespace platform
