#pragma once

#include <functional>

#include "platform/scene/TransformTweens.h"
#include "platform/tween/Tween.h"

namespace ZephyrNavigation {

// The pop-in and pop-out of popup and overlay views: a scale tween on the view's own time scale
// (so 1, whatever the tween's default), dying with the view's object. The caller kills earlier
// tweens of the transform first.
inline void ScaleOpen(platform::Transform& t, float duration, std::function<void()> onOpened) {
    platform::DOScale(t, platform::Vector3(1, 1, 1), duration)
        .SetEase(platform::Ease::OutBack)
        .SetTimeScale(1.0f)
        .OnComplete(std::move(onOpened));
}

inline void ScaleClose(platform::Transform& t, float closedScale, float duration, std::function<void()> onClosed) {
    platform::DOScale(t, closedScale, duration)
        .SetEase(platform::Ease::InBack)
        .SetTimeScale(1.0f)
        .OnComplete(std::move(onClosed));
}

}  // namespace ZephyrNavigation
