/*
 * Checks the two ways of turning a screen point into a ray, one from view and projection matrices,
 * the other from the camera's pose and field of view. Both are held to directions worked out by
 * hand and to each other, so a change in one must be matched in the other. A ray's origin is
 * expected on the near plane, not at the eye.
 */
#include <gtest/gtest.h>

#include "platform/math/Ray.h"

namespace platform {

// A camera at (0, 0, -10) looking along +Z with a 60 degree field of view on a 200 x 100 screen.
TEST(ScreenPointToRay, ViewProjectionAndPoseGiveTheSameRays) {
    const Vector2 screen{200, 100};
    const Vector3 eye{0, 0, -10};
    const Quaternion rotation = Quaternion::identity();
    Matrix4x4 view = Matrix4x4::TRS(eye, rotation, Vector3::one()).inverse();
    // The aspect of 2 has to match the 200 x 100 screen, or the matrix rays would spread
    // differently from the pose rays.
    Matrix4x4 projection = Matrix4x4::Perspective(60.0f, 2.0f, 0.3f, 1000.0f);

    struct Case {
        Vector2 point;
        Vector3 direction;
    };
    // The view's half height at distance 1 is tan(30°), about 0.577, and its half width is twice
    // that. The right edge (200, 50) therefore looks along (2t, 0, 1).
    const float t = std::tan(30.0f * Mathf::Deg2Rad);
    const Case cases[] = {
        {{100, 50}, {0, 0, 1}},
        {{200, 50}, Vector3{2 * t, 0, 1}.normalized()},
        {{100, 100}, Vector3{0, t, 1}.normalized()},
        {{0, 0}, Vector3{-2 * t, -t, 1}.normalized()},
    };
    for (const Case& c : cases) {
        Ray a = ScreenPointToRay(c.point, screen, view, projection);
        Ray b = ScreenPointToRay(c.point, screen, eye, rotation, 60.0f, 0.3f);
        for (const Ray& r : {a, b}) {
            // For unit vectors the dot product reaches 1 only when both point the same way.
            EXPECT_NEAR(Vector3::Dot(r.direction, c.direction), 1.0f, 1e-5f) << c.point;
            // Starts on the near plane, on the line through the eye.
            EXPECT_NEAR(r.origin.z, -10 + 0.3f, 1e-3f) << c.point;
            Vector3 fromEye = (r.origin - eye).normalized();
            EXPECT_NEAR(Vector3::Dot(fromEye, c.direction), 1.0f, 1e-4f) << c.point;
        }
    }
}

TEST(ScreenPointToRay, FollowsTheCameraRotation) {
    // Yaw +90 turns the camera's +Z view into +X.
    Quaternion yaw = Quaternion::Euler(0, 90, 0);
    Ray r = ScreenPointToRay({50, 50}, {100, 100}, {1, 2, 3}, yaw, 60.0f, 0.5f);
    EXPECT_NEAR(Vector3::Dot(r.direction, yaw * Vector3::forward()), 1.0f, 1e-5f);
    // Moving 0.5 along the ray lands on the near plane only for the central point; off-centre rays
    // travel further to reach it.
    EXPECT_NEAR((r.origin - (Vector3{1, 2, 3} + r.direction * 0.5f)).magnitude(), 0.0f, 1e-5f);
    Matrix4x4 view = Matrix4x4::TRS({1, 2, 3}, yaw, Vector3::one()).inverse();
    // Pixel (80, 20) is off centre on both axes, so a swapped or flipped axis in either form would
    // show.
    Ray viaMatrices = ScreenPointToRay({80, 20}, {100, 100}, view, Matrix4x4::Perspective(60.0f, 1.0f, 0.5f, 100.0f));
    Ray viaPose = ScreenPointToRay({80, 20}, {100, 100}, {1, 2, 3}, yaw, 60.0f, 0.5f);
    EXPECT_NEAR(Vector3::Dot(viaMatrices.direction, viaPose.direction), 1.0f, 1e-5f);
    EXPECT_NEAR((viaMatrices.origin - viaPose.origin).magnitude(), 0.0f, 1e-3f);
}

}  // namespace platform
