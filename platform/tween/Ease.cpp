/*
 * Turns linear progress into eased progress with closed formulas chosen by a switch, and names
 * each curve as text. It keeps no state, so equal inputs give equal results. InOut curves squeeze
 * the In shape into the first half and the Out shape into the second, meeting at 0.5. Back and
 * Elastic results can leave [0, 1], so callers must accept values outside that range.
 */
#include "platform/tween/Ease.h"

#include <cmath>
#include <numbers>

namespace platform {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kHalfPi = kPi * 0.5f;
constexpr float kTwoPi = kPi * 2.0f;

float OutBounce(float t) {
    if (t < 1.0f / 2.75f) return 7.5625f * t * t;
    if (t < 2.0f / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

// Phase shift of the Elastic curves; an amplitude below 1 is raised to 1 as the curves require.
float ElasticShift(float& amplitude, float period) {
    if (amplitude < 1.0f) {
        // Below 1 the arcsine further down would get an argument above 1 and return NaN. The
        // raised amplitude goes back through the reference, and a quarter period is what the
        // general formula gives for amplitude 1.
        amplitude = 1.0f;
        return period / 4.0f;
    }
    // Chosen so that amplitude times the sine of the shift is 1, which makes the curves meet their
    // end values. The default amplitude 1.70158 gives about a tenth of the period: 0.03 for a
    // period of 0.3.
    return period / kTwoPi * std::asin(1.0f / amplitude);
}

}  // namespace

// `t`, `s` and `period` are copies, so the cases reuse them as scratch. `t` is not clamped here;
// the caller keeps it in [0, 1].
float EvaluateEase(Ease ease, float t, float s, float period) {
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1.0f - std::cos(t * kHalfPi);
        case Ease::OutSine:
            return std::sin(t * kHalfPi);
        case Ease::InOutSine:
            return -0.5f * (std::cos(kPi * t) - 1.0f);
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return -t * (t - 2.0f);
        case Ease::InOutQuad:
            if (t < 0.5f) return 2.0f * t * t;
            // The second half is remapped to [0, 1]: t = 0.75 becomes 0.5 and yields 0.875,
            // mirroring the 0.125 that t = 0.25 yields.
            t = t * 2.0f - 1.0f;
            return -0.5f * (t * (t - 2.0f) - 1.0f);
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            // Shifted to [-1, 0], where an odd power climbs from -1 to 0 and adding 1 lifts it
            // into range: 0.5 gives 0.875. Even powers are positive there, so OutQuart flips the
            // sign instead.
            t -= 1.0f;
            return t * t * t + 1.0f;
        case Ease::InOutCubic:
            if (t < 0.5f) return 4.0f * t * t * t;
            t = t * 2.0f - 2.0f;
            return 0.5f * (t * t * t + 2.0f);
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart:
            t -= 1.0f;
            return -(t * t * t * t - 1.0f);
        case Ease::InOutQuart:
            if (t < 0.5f) return 8.0f * t * t * t * t;
            t = t * 2.0f - 2.0f;
            return -0.5f * (t * t * t * t - 2.0f);
        case Ease::InQuint:
            return t * t * t * t * t;
        case Ease::OutQuint:
            t -= 1.0f;
            return t * t * t * t * t + 1.0f;
        case Ease::InOutQuint:
            if (t < 0.5f) return 16.0f * t * t * t * t * t;
            t = t * 2.0f - 2.0f;
            return 0.5f * (t * t * t * t * t + 2.0f);
        case Ease::InExpo:
            // The power alone gives 2^-10, about 0.001, at t = 0, so the end is pinned to keep the
            // tween from starting slightly off. The other Expo cases pin their ends for the same
            // reason.
            return t == 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f));
        case Ease::OutExpo:
            return t == 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t);
        case Ease::InOutExpo:
            if (t == 0.0f) return 0.0f;
            if (t == 1.0f) return 1.0f;
            t *= 2.0f;
            if (t < 1.0f) return 0.5f * std::pow(2.0f, 10.0f * (t - 1.0f));
            return 0.5f * (2.0f - std::pow(2.0f, -10.0f * (t - 1.0f)));
        case Ease::InCirc:
            // A quarter circle: t = 0.6 gives 0.2. Beyond 1 the root would be of a negative
            // number, hence the need for `t` in range.
            return -(std::sqrt(1.0f - t * t) - 1.0f);
        case Ease::OutCirc:
            t -= 1.0f;
            return std::sqrt(1.0f - t * t);
        case Ease::InOutCirc:
            t *= 2.0f;
            if (t < 1.0f) return -0.5f * (std::sqrt(1.0f - t * t) - 1.0f);
            t -= 2.0f;
            return 0.5f * (std::sqrt(1.0f - t * t) + 1.0f);
        case Ease::InBack:
            // Negative while t is below s / (s + 1), about 0.63 for the default: t = 0.5 gives
            // about -0.088.
            return t * t * ((s + 1.0f) * t - s);
        case Ease::OutBack:
            t -= 1.0f;
            return t * t * ((s + 1.0f) * t + s) + 1.0f;
        case Ease::InOutBack:
            // Each half is scaled by 0.5, which would also halve the overshoot. With the default
            // `s` the larger value keeps the dip near 0.1, the same depth as InBack.
            s *= 1.525f;
            t *= 2.0f;
            if (t < 1.0f) return 0.5f * (t * t * ((s + 1.0f) * t - s));
            t -= 2.0f;
            return 0.5f * (t * t * ((s + 1.0f) * t + s) + 2.0f);
        case Ease::InElastic: {
            if (t == 0.0f) return 0.0f;
            if (t == 1.0f) return 1.0f;
            float p = period == 0.0f ? 0.3f : period;
            // Must come before the return expression, because it may raise `s`, which is the
            // amplitude used there.
            float shift = ElasticShift(s, p);
            t -= 1.0f;
            return -(s * std::pow(2.0f, 10.0f * t) * std::sin((t - shift) * kTwoPi / p));
        }
        case Ease::OutElastic: {
            if (t == 0.0f) return 0.0f;
            if (t == 1.0f) return 1.0f;
            float p = period == 0.0f ? 0.3f : period;
            float shift = ElasticShift(s, p);
            return s * std::pow(2.0f, -10.0f * t) * std::sin((t - shift) * kTwoPi / p) + 1.0f;
        }
        case Ease::InOutElastic: {
            if (t == 0.0f) return 0.0f;
            if (t == 1.0f) return 1.0f;
            float p = period == 0.0f ? 0.3f * 1.5f : period;
            float shift = ElasticShift(s, p);
            // Now in [-1, 1]. Both branches approach 0.5 at zero, so the halves join without a
            // jump.
            t = t * 2.0f - 1.0f;
            if (t < 0.0f) return -0.5f * (s * std::pow(2.0f, 10.0f * t) * std::sin((t - shift) * kTwoPi / p));
            return s * std::pow(2.0f, -10.0f * t) * std::sin((t - shift) * kTwoPi / p) * 0.5f + 1.0f;
        }
        case Ease::InBounce:
            // The Out curve with time and value both reversed: t = 0.5 gives 1 - 0.765625 =
            // 0.234375.
            return 1.0f - OutBounce(1.0f - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            if (t < 0.5f) return (1.0f - OutBounce(1.0f - t * 2.0f)) * 0.5f;
            return OutBounce(t * 2.0f - 1.0f) * 0.5f + 0.5f;
    }
    // Reached only by a value that is not an enumerator, which then eases linearly.
    return t;
}

// Returns string literals, so the caller never frees them. A new enumerator needs a case here and
// in EvaluateEase, or it falls through to the fallback.
const char* ToString(Ease ease) {
    switch (ease) {
        case Ease::Linear:
            return "Linear";
        case Ease::InSine:
            return "InSine";
        case Ease::OutSine:
            return "OutSine";
        case Ease::InOutSine:
            return "InOutSine";
        case Ease::InQuad:
            return "InQuad";
        case Ease::OutQuad:
            return "OutQuad";
        case Ease::InOutQuad:
            return "InOutQuad";
        case Ease::InCubic:
            return "InCubic";
        case Ease::OutCubic:
            return "OutCubic";
        case Ease::InOutCubic:
            return "InOutCubic";
        case Ease::InQuart:
            return "InQuart";
        case Ease::OutQuart:
            return "OutQuart";
        case Ease::InOutQuart:
            return "InOutQuart";
        case Ease::InQuint:
            return "InQuint";
        case Ease::OutQuint:
            return "OutQuint";
        case Ease::InOutQuint:
            return "InOutQuint";
        case Ease::InExpo:
            return "InExpo";
        case Ease::OutExpo:
            return "OutExpo";
        case Ease::InOutExpo:
            return "InOutExpo";
        case Ease::InCirc:
            return "InCirc";
        case Ease::OutCirc:
            return "OutCirc";
        case Ease::InOutCirc:
            return "InOutCirc";
        case Ease::InBack:
            return "InBack";
        case Ease::OutBack:
            return "OutBack";
        case Ease::InOutBack:
            return "InOutBack";
        case Ease::InElastic:
            return "InElastic";
        case Ease::OutElastic:
            return "OutElastic";
        case Ease::InOutElastic:
            return "InOutElastic";
        case Ease::InBounce:
            return "InBounce";
        case Ease::OutBounce:
            return "OutBounce";
        case Ease::InOutBounce:
            return "InOutBounce";
    }
    return "Unknown";
}

}  // namespace platform
