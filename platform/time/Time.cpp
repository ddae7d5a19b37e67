/*
 * Sets the game's time scale and tells listeners when it really changes.
 */
#include "platform/time/Time.h"
#include "platform/core/ProcessState.h"

#include <algorithm>

namespace platform {

void Time::SetTimeScale(float scale) {
    scale = std::max(scale, 0.0f);
    if (scale == _state.timeScale) return;
    // Stored before raising, so listeners that read timeScale() see the new value.
    _state.timeScale = scale;
    TimeScaleChanged().Raise(scale);
}

Event<float>& Time::TimeScaleChanged() {
    static StaticEvent<float> event;
    return event;
}

}  // namespace platform
