#pragma once

// Internal: per-type arithmetic of value tweens.

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "platform/math/Color.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector.h"

namespace platform::internal {

// Rounds halves to even, as the tweening library's integer and snapping values always did.
inline float RoundHalfEven(float v) { return std::nearbyint(v); }

template <class T>
struct TweenMath;

template <>
struct TweenMath<float> {
    static float Lerp(float a, float b, float t) { return a + (b - a) * t; }
    static float Add(float a, float b) { return a + b; }
    static float Snap(float v) { return RoundHalfEven(v); }
    // Start and end of loop `k` of an incremental tween.
    static std::pair<float, float> Shift(float a, float b, int k) { return {a + (b - a) * k, b + (b - a) * k}; }
};

template <>
struct TweenMath<int> {
    static int Lerp(int a, int b, float t) {
        // The span in 64 bits and the result clamped: ends near the integer limits (a coin
        // balance at its maximum) can neither overflow nor round past them.
        const float v = RoundHalfEven(static_cast<float>(a) + static_cast<float>(static_cast<int64_t>(b) - a) * t);
        if (v >= 2147483648.0f) return std::numeric_limits<int>::max();
        if (v < -2147483648.0f) return std::numeric_limits<int>::min();
        return static_cast<int>(v);
    }
    static int Add(int a, int b) { return a + b; }
    static int Snap(int v) { return v; }
    static std::pair<int, int> Shift(int a, int b, int k) { return {a + (b - a) * k, b + (b - a) * k}; }
};

template <>
struct TweenMath<Vector2> {
    static Vector2 Lerp(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
    static Vector2 Add(Vector2 a, Vector2 b) { return a + b; }
    static Vector2 Snap(Vector2 v) { return {RoundHalfEven(v.x), RoundHalfEven(v.y)}; }
    static std::pair<Vector2, Vector2> Shift(Vector2 a, Vector2 b, int k) {
        Vector2 step = (b - a) * static_cast<float>(k);
        return {a + step, b + step};
    }
};

template <>
struct TweenMath<Vector3> {
    static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
    static Vector3 Add(Vector3 a, Vector3 b) { return a + b; }
    static Vector3 Snap(Vector3 v) { return {RoundHalfEven(v.x), RoundHalfEven(v.y), RoundHalfEven(v.z)}; }
    static std::pair<Vector3, Vector3> Shift(Vector3 a, Vector3 b, int k) {
        Vector3 step = (b - a) * static_cast<float>(k);
        return {a + step, b + step};
    }
};

template <>
struct TweenMath<Color> {
    static Color Lerp(Color a, Color b, float t) {
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    }
    static Color Add(Color a, Color b) { return a + b; }
    // Colours have no whole units: snapping leaves them alone.
    static Color Snap(Color v) { return v; }
    static std::pair<Color, Color> Shift(Color a, Color b, int k) {
        auto step = [k](float x, float y) { return (y - x) * static_cast<float>(k); };
        Color s{step(a.r, b.r), step(a.g, b.g), step(a.b, b.b), step(a.a, b.a)};
        return {a + s, b + s};
    }
};

template <>
struct TweenMath<Quaternion> {
    static Quaternion Lerp(Quaternion a, Quaternion b, float t) { return Quaternion::Slerp(a, b, t); }
    // A relative rotation is applied on top of the start rotation.
    static Quaternion Add(Quaternion a, Quaternion b) { return (a * b).normalized(); }
    static Quaternion Snap(Quaternion v) { return v; }
    static std::pair<Quaternion, Quaternion> Shift(Quaternion a, Quaternion b, int k) {
        Quaternion step = (Quaternion::Inverse(a) * b).normalized();
        Quaternion from = a;
        for (int i = 0; i < k; ++i) from = (from * step).normalized();
        return {from, (from * step).normalized()};
    }
};

}  // namespace platform::internal
