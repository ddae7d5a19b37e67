/*
 * Runs whole engine frames and checks which virtual camera the brain picks and where it places the
 * real camera. Each test adds virtual cameras with a priority and steps the engine; the brain
 * reacts during a frame, so a change shows only after the next RunFrame. The frame that notices a
 * switch contributes no blend time, so a blend is measured from the frame after it. Expected
 * positions follow from the fixture's default blend, ease-in-out over one second.
 */
#include <gtest/gtest.h>

#include "platform/render/Camera.h"
#include "platform/render/CameraBrain.h"
#include "platform/render/VirtualCamera.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/screen/Screen.h"
#include "platform/time/Time.h"

namespace platform {
namespace {

// The engine is a member, so it exists before SetUp creates objects. camera and brain only point
// at components of the "Main Camera" object.
class CameraBrainTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& camObj = GameObject::Create("Main Camera");
        camObj.SetTag("MainCamera");
        camera = &camObj.AddComponent<Camera>();
        brain = &camObj.AddComponent<CameraBrain>(CameraBlendDefinition{BlendStyle::EaseInOut, 1.0f});
    }
    // Places the object before adding the component, so the virtual camera is already in position
    // when it first exists.
    VirtualCamera& MakeVcam(const char* name, Vector3 pos, int priority) {
        auto& go = GameObject::Create(name);
        go.transform().SetPosition(pos);
        return go.AddComponent<VirtualCamera>(priority);
    }
    Vector3 CamPos() const { return camera->transform().Position(); }

    Engine engine;
    Camera* camera = nullptr;
    CameraBrain* brain = nullptr;
};

// With no earlier view to blend from, the first camera applies at once. The second starts a blend
// that is followed in quarter seconds, which add up exactly in floating point.
TEST_F(CameraBrainTest, FirstCameraIsACutAndAHigherPriorityOneBlendsInOverTheBlendTime) {
    auto& a = MakeVcam("A", {0, 0, 0}, 10);
    engine.RunFrame(1 / 60.f);
    EXPECT_EQ(brain->ActiveVirtualCamera(), &a);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_EQ(CamPos(), Vector3(0, 0, 0));

    auto& b = MakeVcam("B", {10, 0, 0}, 20);
    engine.RunFrame(0.25f);  // the switch frame shows where the blend starts
    EXPECT_EQ(brain->ActiveVirtualCamera(), &b);
    EXPECT_TRUE(brain->IsBlending());
    EXPECT_NEAR(CamPos().x, 0.0f, 1e-4f);

    engine.RunFrame(0.25f);  // a quarter in: ease-in-out is slower than linear here
    // SmoothStep at 0.25 is 3 * 0.0625 - 2 * 0.015625 = 0.15625, so x is about 1.56 where a linear
    // blend would give 2.5.
    EXPECT_NEAR(CamPos().x, 10 * Mathf::SmoothStep(0, 1, 0.25f), 1e-3f);
    EXPECT_LT(CamPos().x, 2.5f);
    engine.RunFrame(0.25f);
    EXPECT_NEAR(CamPos().x, 5.0f, 1e-3f);
    engine.RunFrame(0.25f);
    // At 0.75 s the blend is still running; the next quarter completes the second and ends it.
    EXPECT_TRUE(brain->IsBlending());
    engine.RunFrame(0.25f);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_NEAR(CamPos().x, 10.0f, 1e-4f);
}

TEST_F(CameraBrainTest, BlendAlsoTurnsTheCameraAndFollowsAMovingTarget) {
    auto& a = MakeVcam("A", {0, 0, 0}, 10);
    engine.RunFrame(1 / 60.f);
    auto& target = GameObject::Create("Target");
    auto& b = MakeVcam("B", {0, 0, 0}, 20);
    b.follow = &target;
    b.followOffset = {0, 2, -5};
    b.lookAt = &target;
    b.transform().SetRotation(Quaternion::identity());
    a.transform().SetRotation(Quaternion::Euler(0, 90, 0));
    engine.RunFrame(0.5f);
    // Moves the target after the blend has begun, so the blend's end must follow B. B ends at (0,
    // 0, 10) + (0, 2, -5) = (0, 2, 5) and looks along (0, -2, 5).
    target.transform().SetPosition({0, 0, 10});
    engine.RunFor(1.0f, 0.1f);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_NEAR(Vector3::Distance(CamPos(), {0, 2, 5}), 0.0f, 1e-3f);
    Vector3 forward = camera->transform().Forward();
    EXPECT_NEAR(Vector3::Angle(forward, Vector3{0, -2, 5}), 0.0f, 0.1f);
}

// Among equal priorities the camera enabled last wins. Losing the live camera starts a blend back
// instead of a jump.
TEST_F(CameraBrainTest, DisablingTheLiveCameraBlendsBackAndTiesGoToTheNewest) {
    auto& a = MakeVcam("A", {0, 0, 0}, 10);
    engine.RunFrame(1 / 60.f);
    auto& b = MakeVcam("B", {4, 0, 0}, 10);  // same priority, enabled later: wins
    engine.RunFrame(1 / 60.f);
    EXPECT_EQ(brain->ActiveVirtualCamera(), &b);
    // 1.1 s outlasts the one-second blend, so the camera has arrived.
    engine.RunFor(1.1f, 0.1f);
    EXPECT_NEAR(CamPos().x, 4.0f, 1e-4f);

    b.SetEnabled(false);
    engine.RunFrame(1 / 60.f);
    EXPECT_EQ(brain->ActiveVirtualCamera(), &a);
    EXPECT_TRUE(brain->IsBlending());
    // Off and on again between two frames: the brain sees no gap. It does make A the more recently
    // enabled one, so B must be enabled again below to win the tie.
    a.gameObject().SetActive(false);
    a.gameObject().SetActive(true);  // re-enabled: still the only one, no new switch
    engine.RunFor(1.1f, 0.1f);
    EXPECT_NEAR(CamPos().x, 0.0f, 1e-4f);

    b.SetEnabled(true);  // newest again
    engine.RunFrame(1 / 60.f);
    EXPECT_EQ(brain->ActiveVirtualCamera(), &b);
}

// A switch in mid-blend takes the current mixed view as a fixed starting point, not the camera it
// was heading for.
TEST_F(CameraBrainTest, SwitchDuringABlendStartsFromWhereTheCameraIs) {
    MakeVcam("A", {0, 0, 0}, 10);
    engine.RunFrame(1 / 60.f);
    auto& b = MakeVcam("B", {10, 0, 0}, 20);
    engine.RunFrame(0.1f);
    engine.RunFor(0.5f, 0.25f);  // halfway: x = 5
    ASSERT_NEAR(CamPos().x, 5.0f, 1e-3f);
    auto& c = MakeVcam("C", {5, 10, 0}, 30);
    engine.RunFrame(0.1f);
    EXPECT_EQ(brain->ActiveVirtualCamera(), &c);
    EXPECT_NEAR(Vector3::Distance(CamPos(), {5, 0, 0}), 0.0f, 1e-3f);  // no jump
    b.transform().SetPosition({100, 0, 0});                            // the frozen start ignores B now
    engine.RunFor(0.5f, 0.25f);
    // Halfway from the frozen (5, 0, 0) to C at (5, 10, 0). Had the start still followed B to x =
    // 100, x would be far from 5.
    EXPECT_NEAR(Vector3::Distance(CamPos(), {5, 5, 0}), 0.0f, 1e-3f);
}

TEST_F(CameraBrainTest, BlendsRunOnGameTimeUnlessTold) {
    MakeVcam("A", {0, 0, 0}, 10);
    engine.RunFrame(1 / 60.f);
    MakeVcam("B", {10, 0, 0}, 20);
    engine.RunFrame(0.1f);
    Time::SetTimeScale(0);
    // Two seconds of frames, twice the blend's length, move nothing while game time stands still.
    engine.RunFor(2.0f, 0.1f);
    EXPECT_TRUE(brain->IsBlending());
    brain->ignoreTimeScale = true;
    engine.RunFor(1.1f, 0.1f);
    EXPECT_FALSE(brain->IsBlending());
    // The time scale is static and would otherwise stay at 0 for tests that run later.
    Time::SetTimeScale(1);
}

TEST_F(CameraBrainTest, CustomBlendsPickTheBlendForAChangeByCameraNames) {
    // Rules match on the from and to names, and an empty name matches any camera.
    brain->customBlends = {{"A", "B", {BlendStyle::Cut, 0}}, {"", "C", {BlendStyle::Linear, 2.0f}}};
    auto& a = MakeVcam("A", {0, 0, 0}, 10);
    engine.RunFrame(1 / 60.f);
    auto& b = MakeVcam("B", {10, 0, 0}, 20);
    engine.RunFrame(0.25f);
    EXPECT_FALSE(brain->IsBlending());  // A to B cuts
    EXPECT_NEAR(CamPos().x, 10.0f, 1e-4f);

    MakeVcam("C", {20, 0, 0}, 30);
    engine.RunFrame(0.25f);
    EXPECT_TRUE(brain->IsBlending());  // anything to C: linear over 2 s
    EXPECT_FLOAT_EQ(brain->BlendDuration(), 2.0f);

    // The first rule covers A to B only; the way back falls through to the default.
    EXPECT_EQ(brain->BlendFor(&b, a).time, brain->defaultBlend.time);  // no rule: the default
}

// Weight maps elapsed seconds to the share of the new camera. Linear gives 0.5 / 2 = 0.25 and
// stays at 1 past the end; a cut is 1 from the start, and so is a blend of zero time.
TEST(CameraBlendDefinition, WeightsPerStyle) {
    struct Case {
        BlendStyle style;
        float time, elapsed, weight;
    } cases[] = {
        {BlendStyle::Cut, 2, 0, 1},
        {BlendStyle::Linear, 2, 0.5f, 0.25f},
        {BlendStyle::Linear, 2, 3, 1},
        {BlendStyle::EaseInOut, 2, 1, 0.5f},
        {BlendStyle::EaseInOut, 2, 0.5f, 0.15625f},
        {BlendStyle::EaseInOut, 0, 0, 1},
    };
    for (const auto& c : cases)
        EXPECT_NEAR((CameraBlendDefinition{c.style, c.time}.Weight(c.elapsed)), c.weight, 1e-5f)
            << static_cast<int>(c.style) << " " << c.elapsed;
}

}  // namespace
}  // namespace platform
