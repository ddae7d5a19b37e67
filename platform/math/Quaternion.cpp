#include "platform/math/Quaternion.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>

namespace platform {

namespace {
Quaternion AboutUnitAxis(float degrees, Vector3 n) {
    float half = degrees * Mathf::Deg2Rad * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

bool IsPlusZero(float degrees) { return std::bit_cast<uint32_t>(degrees) == 0; }

// The same about an axis with no negative component: a turn of +0 (most Euler angles) gives
// exactly the identity there, so its sine and cosine can be skipped.
Quaternion AboutBasisAxis(float degrees, Vector3 n) {
    if (IsPlusZero(degrees)) return Quaternion::identity();
    return AboutUnitAxis(degrees, n);
}

// Sine and cosine of half a turn, as AboutUnitAxis takes them; no turn until Set.
struct HalfTurn {
    float s = 0, c = 1;
    // Whether neither is zero, NaN or so small that a product of two such rounds to zero.
    bool Set(float degrees) {
        constexpr float kTiny = 0x1p-60f;
        float half = degrees * Mathf::Deg2Rad * 0.5f;
        s = std::sin(half);
        c = std::cos(half);
        return std::fabs(s) >= kTiny && std::fabs(c) >= kTiny;
    }
};

// Euler() when an angle is +0, without multiplying by the identity. Term by term, the product's
// terms holding an exact zero are signed zeros, which leave a non-zero term as it is and sum to
// +0 where every term is one; so these are the product to the bit, provided that no term meant
// to be non-zero is zero, which the turns being plain ensures.
std::optional<Quaternion> EulerWithAZeroAngle(float xDeg, float yDeg, float zDeg) {
    const bool x0 = IsPlusZero(xDeg), y0 = IsPlusZero(yDeg), z0 = IsPlusZero(zDeg);
    if (!x0 && !y0 && !z0) return std::nullopt;
    HalfTurn x, y, z;
    if ((!x0 && !x.Set(xDeg)) || (!y0 && !y.Set(yDeg)) || (!z0 && !z.Set(zDeg))) return std::nullopt;
    if (y0 && z0) return x0 ? Quaternion::identity() : Quaternion{x.s, 0, 0, x.c};
    if (x0 && y0) return Quaternion{0, 0, z.s, z.c};
    if (x0 && z0) return Quaternion{0, y.s, 0, y.c};
    if (z0) return Quaternion{y.c * x.s, y.s * x.c, -(y.s * x.s), y.c * x.c};
    if (y0) return Quaternion{x.s * z.c, -(x.s * z.s), x.c * z.s, x.c * z.c};
    return Quaternion{y.s * z.s, y.s * z.c, y.c * z.s, y.c * z.c};
}
}  // namespace

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) { return AboutUnitAxis(degrees, axis.normalized()); }

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
    if (std::optional<Quaternion> q = EulerWithAZeroAngle(xDeg, yDeg, zDeg)) return *q;
    // The basis axes are unit already (normalising them is exact), so skip the square roots.
    return AboutBasisAxis(yDeg, Vector3::up()) * AboutBasisAxis(xDeg, Vector3::right()) *
           AboutBasisAxis(zDeg, Vector3::forward());
}

Quaternion Quaternion::FromTo(Vector3 from, Vector3 to) {
    Vector3 a = from.normalized();
    Vector3 b = to.normalized();
    float d = Vector3::Dot(a, b);
    if (d >= 1.0f - 1e-6f) return identity();
    if (d <= -1.0f + 1e-6f) {
        // Opposite directions: any axis perpendicular to `a` works.
        Vector3 axis = Vector3::Cross(Vector3::right(), a);
        if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), a);
        return AngleAxis(180.0f, axis);
    }
    Vector3 c = Vector3::Cross(a, b);
    return Quaternion{c.x, c.y, c.z, 1.0f + d}.normalized();
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    Vector3 f = forward.normalized();
    if (f.sqrMagnitude() < 1e-12f) return identity();
    Vector3 r = Vector3::Cross(up, f);
    if (r.sqrMagnitude() < 1e-12f) return FromTo(Vector3::forward(), f);
    r = r.normalized();
    Vector3 u = Vector3::Cross(f, r);
    // Columns of the rotation matrix are r, u, f.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quaternion q;
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
    t = Mathf::Clamp01(t);
    float d = Dot(a, b);
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    if (d > 0.9995f) {
        return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
            .normalized();
    }
    float theta = std::acos(d);
    float s = std::sin(theta);
    float wa = std::sin((1 - t) * theta) / s;
    float wb = std::sin(t * theta) / s;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
    float d = std::fmin(std::fabs(Dot(a, b)), 1.0f);
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternion::normalized() const {
    float m = std::sqrt(x * x + y * y + z * z + w * w);
    if (m < 1e-12f) return identity();
    return {x / m, y / m, z / m, w / m};
}

namespace {
float Wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 360.0f - 1e-4f) r = 0.0f;
    return r;
}
}  // namespace

Vector3 Quaternion::eulerAngles() const {
    // Matrix entries of R = Ry * Rx * Rz, see Euler().
    Quaternion q = normalized();
    float m12 = 2 * (q.y * q.z - q.w * q.x);
    float sinX = Mathf::Clamp(-m12, -1.0f, 1.0f);
    float ex = std::asin(sinX);
    float ey, ez;
    if (std::fabs(sinX) < 0.9999f) {
        float m02 = 2 * (q.x * q.z + q.w * q.y);
        float m22 = 1 - 2 * (q.x * q.x + q.y * q.y);
        float m10 = 2 * (q.x * q.y + q.w * q.z);
        float m11 = 1 - 2 * (q.x * q.x + q.z * q.z);
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    } else {
        float m20 = 2 * (q.x * q.z - q.w * q.y);
        float m00 = 1 - 2 * (q.y * q.y + q.z * q.z);
        ey = std::atan2(-m20, m00);
        ez = 0;
    }
    return {Wrap360(ex * Mathf::Rad2Deg), Wrap360(ey * Mathf::Rad2Deg), Wrap360(ez * Mathf::Rad2Deg)};
}

}  // namespace platform
