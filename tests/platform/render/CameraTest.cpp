/*
 * Checks the camera's conversions between screen and world, and how the main camera is chosen. The
 * camera is moved and turned off the axes, so swapped or sign-flipped components show up, and
 * expectations are built from its own transform.
 */
#include <gtest/gtest.h>

#include "platform/render/Camera.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/screen/Screen.h"

namespace platform {
namespace {

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Fixes the screen so that its centre is (200, 400), which the tests below use as numbers.
        Screen::SetSize(400, 800);
        auto& go = GameObject::Create("Cam");
        go.transform().SetPosition({1, 2, -10});
        go.transform().SetRotation(Quaternion::Euler(10, 20, 0));
        cam = &go.AddComponent<Camera>();
    }
    Engine engine;
    Camera* cam = nullptr;
};

TEST_F(CameraTest, ScreenCentreRayRunsAlongTheViewAxisAndWorldPointsRoundTrip) {
    Ray centre = cam->ScreenPointToRay(Vector2{200, 400});
    EXPECT_NEAR(Vector3::Angle(centre.direction, cam->transform().Forward()), 0.0f, 0.05f);
    // Rays start on the near plane, not at the camera itself.
    EXPECT_NEAR(Vector3::Distance(centre.origin, cam->transform().Position()), cam->nearClipPlane, 1e-3f);

    for (Vector3 screen : {Vector3{10, 20, 5}, Vector3{390, 700, 30}, Vector3{200, 400, 1}}) {
        Vector3 world = cam->ScreenToWorldPoint(screen);
        Vector3 back = cam->WorldToScreenPoint(world);
        EXPECT_NEAR(back.x, screen.x, 0.05f);
        EXPECT_NEAR(back.y, screen.y, 0.05f);
        EXPECT_NEAR(back.z, screen.z, 1e-3f);
        // The ray through the same pixel must pass through the world point, whatever depth that
        // point was given.
        Ray ray = cam->ScreenPointToRay(screen);
        Vector3 toWorld = (world - ray.origin).normalized();
        EXPECT_NEAR(Vector3::Angle(toWorld, ray.direction), 0.0f, 0.05f);
    }
}

TEST_F(CameraTest, PointsRightAndAboveTheAxisLandRightAndUpOnScreen) {
    const Transform& t = cam->transform();
    Vector3 ahead = t.Position() + t.Forward() * 10;
    Vector3 s = cam->WorldToScreenPoint(ahead + t.Right() * 2 + t.Up() * 1);
    EXPECT_GT(s.x, 200);
    EXPECT_GT(s.y, 400);
    EXPECT_NEAR(s.z, 10, 1e-3f);
    // A point behind the camera gets a negative z, which lets callers tell it from one in front.
    EXPECT_LT(cam->WorldToScreenPoint(t.Position() - t.Forward()).z, 0);
}

// The fixture's camera has no tag and serves as the fallback. A tagged one wins while its object
// is active, and with no camera left the result is null.
TEST_F(CameraTest, MainPrefersTheTaggedCameraAmongActiveOnes) {
    EXPECT_EQ(Camera::main(), cam);
    auto& other = GameObject::Create("Other");
    other.SetTag("MainCamera");
    auto& tagged = other.AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), &tagged);
    other.SetActive(false);
    EXPECT_EQ(Camera::main(), cam);
    cam->SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

}  // namespace
}  // namespace platform
