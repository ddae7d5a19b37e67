/*
 * Pins down the conventions of the math types: left-handed axes with +Z forward, Euler angles in
 * degrees applied Z, then X, then Y, and clip depth from -1 to 1. Most cases rotate or transform a
 * known vector and compare it within a tolerance, while one demands identical bits. Short checks
 * of angle helpers and hex colours follow.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "platform/math/Math.h"

using namespace platform;

namespace {
// The tolerance is absolute and applies to each component separately, so it suits values of
// moderate size; results in degrees are given a looser one.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Quaternion, YawOfPlusNinetyTurnsRightIntoBack) {
    ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::right(), Vector3(0, 0, -1));
    ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::forward(), Vector3(1, 0, 0));
}

TEST(Quaternion, PitchAndRollFollowTheLeftHandedAxes) {
    // +X pitch tips forward down; +Z roll turns right into up.
    ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::forward(), Vector3(0, -1, 0));
    ExpectNear(Quaternion::Euler(0, 0, 90) * Vector3::right(), Vector3(0, 1, 0));
}

TEST(Quaternion, EulerAppliesZThenXThenY) {
    Quaternion q = Quaternion::Euler(30, 40, 50);
    // In a quaternion product the rightmost factor acts on a vector first, so the Z turn is
    // written last.
    Quaternion manual = Quaternion::AngleAxis(40, Vector3::up()) * Quaternion::AngleAxis(30, Vector3::right()) *
                        Quaternion::AngleAxis(50, Vector3::forward());
    EXPECT_TRUE(q == manual);
}

TEST(Quaternion, EulerIsBitForBitTheProductOfItsThreeTurns) {
    // Poses are compared and replayed exactly, so no shortcut may move a bit, signed zeros included:
    // every mix of zero, tiny (whose products vanish), huge and usual angles on the three axes.
    const float angles[] = {0, -0.0f, 1e-45f, -1e-30f, 1e-19f, 8, -45, 90, 179.99f, 180, -360, 720, 3e37f};
    std::vector<Vector3> cases;
    // Thirteen angles on three axes give 13 * 13 * 13 = 2197 cases.
    for (float x : angles)
        for (float y : angles)
            for (float z : angles) cases.push_back({x, y, z});
    for (Vector3 e : cases) {
        Quaternion q = Quaternion::Euler(e);
        Quaternion manual = Quaternion::AngleAxis(e.y, Vector3::up()) * Quaternion::AngleAxis(e.x, Vector3::right()) *
                            Quaternion::AngleAxis(e.z, Vector3::forward());
        const float got[] = {q.x, q.y, q.z, q.w}, want[] = {manual.x, manual.y, manual.z, manual.w};
        // Comparing the floats with == would accept 0 for -0 and reject a NaN against itself, so
        // their bit patterns are compared.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(std::bit_cast<uint32_t>(got[i]), std::bit_cast<uint32_t>(want[i])) << e << " component " << i;
    }
}

TEST(Quaternion, EulerAnglesRoundTripInZeroTo360) {
    const Vector3 cases[] = {{10, 20, 30}, {0, 270, 0}, {350, 10, 359}, {45, 180, 90}, {89, 0, 0}, {0, 0, 0}};
    for (Vector3 e : cases) {
        Vector3 back = Quaternion::Euler(e).eulerAngles();
        // Rotations are compared rather than angles, because different triples can describe the
        // same turn.
        EXPECT_TRUE(Quaternion::Euler(back) == Quaternion::Euler(e)) << e << " came back as " << back;
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
    }
    ExpectNear(Quaternion::Euler(10, 20, 30).eulerAngles(), {10, 20, 30}, 1e-3f);
    // Negative angles come back wrapped into the range: -10 becomes 350 and -20 becomes 340.
    ExpectNear(Quaternion::Euler(-10, -20, 0).eulerAngles(), {350, 340, 0}, 1e-3f);
}

TEST(Quaternion, FromToTurnsOneDirectionIntoTheOther) {
    const std::pair<Vector3, Vector3> cases[] = {
        {{1, 0, 0}, {0, 0, 1}}, {{0, 1, 0}, {0.3f, -0.2f, 0.9f}}, {{1, 0, 0}, {-1, 0, 0}}, {{0, 0, 2}, {0, 0, 5}}};
    // The third pair is exactly opposite, where no single turning axis is determined; the fourth
    // differs only in length, so inputs need not be unit vectors.
    for (auto [from, to] : cases) ExpectNear(Quaternion::FromTo(from, to) * from.normalized(), to.normalized());
}

TEST(Quaternion, LookRotationPointsForwardWithUpKeptUp) {
    Vector3 dir = Vector3(1, 0, 1).normalized();
    Quaternion q = Quaternion::LookRotation(dir);
    ExpectNear(q * Vector3::forward(), dir);
    ExpectNear(q * Vector3::up(), Vector3::up());
    ExpectNear(Quaternion::LookRotation(Vector3::right()).eulerAngles(), {0, 90, 0}, 1e-3f);
    // Looking straight up still gives a valid rotation.
    ExpectNear(Quaternion::LookRotation(Vector3::up()) * Vector3::forward(), Vector3::up());
}

TEST(Matrix4x4, TrsInverseAndPointTransforms) {
    Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(0, 90, 0), {2, 2, 2});
    // Scaling gives (2, 0, 0), the yaw turns that into (0, 0, -2), and the translation moves it to
    // (1, 2, 1).
    ExpectNear(m.MultiplyPoint3x4({1, 0, 0}), {1, 2, 1});
    ExpectNear(m.inverse().MultiplyPoint3x4(m.MultiplyPoint3x4({0.5f, -3, 7})), {0.5f, -3, 7});
}

TEST(Matrix4x4, PerspectiveMapsNearAndFarToClipRange) {
    Matrix4x4 p = Matrix4x4::Perspective(60, 1, 0.5f, 100);
    // Points in front of the camera have positive z here, unlike the usual OpenGL view space.
    // MultiplyPoint is used since a projection needs the divide by w.
    EXPECT_NEAR(p.MultiplyPoint({0, 0, 0.5f}).z, -1.0f, 1e-4f);
    EXPECT_NEAR(p.MultiplyPoint({0, 0, 100}).z, 1.0f, 1e-4f);
}

TEST(Mathf, DeltaAngleAndMoveTowards) {
    // The plain difference is 10 - 350 = -340; the short way round is +20.
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350, 10), 20);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10, 350), -20);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, 1, 0.25f), 0.25f);
    // A full step would reach 1.15, so the result stops at the target.
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0.9f, 1, 0.25f), 1);
}

TEST(Color, HexParsing) {
    EXPECT_EQ(Color::FromHex("#FF8000"), Color::FromBytes(255, 128, 0));
    // The leading # is optional, and a fourth byte sets alpha: hex 80 is 128.
    EXPECT_EQ(Color::FromHex("00000080")->a, 128 / 255.0f);
    // A digit outside hex and the three-digit short form both give no colour.
    EXPECT_FALSE(Color::FromHex("#GG0000"));
    EXPECT_FALSE(Color::FromHex("#FFF"));
}
