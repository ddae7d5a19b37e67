#pragma once

namespace platform {

// Easing curves (Robert Penner's equations, with the tweening library's parameters).
enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

// Default overshoot of the Back curves and amplitude of the Elastic curves.
inline constexpr float kDefaultEaseOvershoot = 1.70158f;

// Eased value of `t` in [0, 1]. `overshootOrAmplitude` drives Back (overshoot) and Elastic
// (amplitude); `period` drives Elastic only, 0 meaning 0.3 (0.45 for InOutElastic).
float EvaluateEase(Ease ease, float t, float overshootOrAmplitude = kDefaultEaseOvershoot, float period = 0.0f);

const char* ToString(Ease ease);

}  // namespace platform
