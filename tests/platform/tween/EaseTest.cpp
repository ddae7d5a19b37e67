#include <gtest/gtest.h>

#include <cmath>

#include "platform/tween/Ease.h"

namespace platform {
namespace {

struct EasePoint {
    Ease ease;
    float t;
    float expected;
};

// Values worked out by hand (or from the closed forms) at points inside each curve.
const EasePoint kPoints[] = {
    {Ease::Linear, 0.3f, 0.3f},
    {Ease::InSine, 0.5f, 1.0f - std::sqrt(0.5f)},
    {Ease::OutSine, 0.5f, std::sqrt(0.5f)},
    {Ease::InOutSine, 0.25f, 0.5f * (1.0f - std::sqrt(0.5f))},
    {Ease::InQuad, 0.5f, 0.25f},
    {Ease::OutQuad, 0.5f, 0.75f},
    {Ease::InOutQuad, 0.25f, 0.125f},
    {Ease::InOutQuad, 0.75f, 0.875f},
    {Ease::InCubic, 0.5f, 0.125f},
    {Ease::OutCubic, 0.5f, 0.875f},
    {Ease::InOutCubic, 0.25f, 0.0625f},
    {Ease::InOutCubic, 0.75f, 0.9375f},
    {Ease::InQuart, 0.5f, 0.0625f},
    {Ease::OutQuart, 0.5f, 0.9375f},
    {Ease::InExpo, 0.5f, 0.03125f},
    {Ease::OutExpo, 0.5f, 0.96875f},
    {Ease::InOutExpo, 0.25f, 0.015625f},
    {Ease::InOutExpo, 0.75f, 0.984375f},
    // Back with overshoot s = 1.70158: t^2 ((s + 1) t - s).
    {Ease::InBack, 0.5f, 0.25f * (2.70158f * 0.5f - 1.70158f)},
    {Ease::OutBack, 0.5f, 1.0f + 0.25f * (-2.70158f * 0.5f + 1.70158f)},
    {Ease::InOutBack, 0.25f, -0.0996818f},
    // Elastic with amplitude 1.70158 and period 0.3: a quarter-period after the shift the sine is exact.
    {Ease::OutElastic, 0.3f, 0.875f},
    {Ease::OutElastic, 0.1f, 1.8461398f},
    {Ease::InElastic, 0.7f, 0.125f},
    {Ease::InElastic, 0.9f, 0.3461398f},
    {Ease::OutBounce, 0.2f, 7.5625f * 0.04f},
    {Ease::OutBounce, 0.5f, 0.765625f},
    {Ease::OutBounce, 0.9f, 0.988125f},
};

TEST(Ease, ValuesMatchTheirFormulasInsideTheCurve) {
    for (const auto& p : kPoints)
        EXPECT_NEAR(EvaluateEase(p.ease, p.t), p.expected, 1e-5f) << ToString(p.ease) << " at " << p.t;
}

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
    for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutBounce); ++e) {
        Ease ease = static_cast<Ease>(e);
        EXPECT_NEAR(EvaluateEase(ease, 0.0f), 0.0f, 1e-5f) << ToString(ease);
        EXPECT_NEAR(EvaluateEase(ease, 1.0f), 1.0f, 1e-5f) << ToString(ease);
    }
}

TEST(Ease, BackOvershootAndElasticAmplitudeAreParameters) {
    EXPECT_NEAR(EvaluateEase(Ease::InBack, 0.5f, 0.0f), 0.125f, 1e-6f);  // no overshoot: a cubic
    // Amplitude below 1 is raised to 1, the classic curve: 2^-1 sin(pi/6) + 1 at t = 0.1.
    EXPECT_NEAR(EvaluateEase(Ease::OutElastic, 0.1f, 0.5f, 0.3f), 1.25f, 1e-5f);
}

}  // namespace
}  // namespace platform
