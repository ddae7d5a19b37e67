#include "PhysicsFixture.h"

#include "platform/time/Time.h"

namespace platform::testing {

class TriggerTest : public PhysicsTest {
protected:
    void SetUp() override {
        finish = &Box("Finish", {5, 1, 0}, {1, 2, 4}, "Finish");
        finish->SetIsTrigger(true);
        finishProbe = &finish->gameObject().AddComponent<VolumeProbe>();
        runner = &Mover({0, 0.01f, 0});
        runnerProbe = &runner->gameObject().AddComponent<VolumeProbe>();
    }

    // One physics step with a move of dx.
    void StepMove(float dx) {
        runner->Move({dx, 0, 0});
        Step();
    }

    BoxCollider* finish = nullptr;
    VolumeProbe* finishProbe = nullptr;
    CharacterMover* runner = nullptr;
    VolumeProbe* runnerProbe = nullptr;
};

TEST_F(TriggerTest, EnteringRaisesOnceOnBothSidesDuringTheStep) {
    for (int i = 0; i < 20; ++i) StepMove(0.25f);  // ends at x = 5, inside the volume
    EXPECT_EQ(finishProbe->entered, 1);
    EXPECT_EQ(finishProbe->last, runner);
    EXPECT_EQ(runnerProbe->entered, 1);
    EXPECT_EQ(runnerProbe->last, finish);
    // Staying inside for a while raises nothing more.
    for (int i = 0; i < 10; ++i) Step();
    EXPECT_EQ(runnerProbe->entered, 1);
}

TEST_F(TriggerTest, LeavingAndEnteringAgainRaisesAgain) {
    for (int i = 0; i < 10; ++i) StepMove(0.5f);  // x = 5
    for (int i = 0; i < 6; ++i) StepMove(0.5f);   // x = 8, clear of the volume (x <= 5.5 + 0.5)
    EXPECT_EQ(runnerProbe->entered, 1);
    for (int i = 0; i < 6; ++i) StepMove(-0.5f);  // back to x = 5
    EXPECT_EQ(runnerProbe->entered, 2);
    EXPECT_EQ(finishProbe->entered, 2);
}

TEST_F(TriggerTest, ATriggerSwitchedOnAtRunTimeFiresForABodyThatEnters) {
    finish->SetEnabled(false);
    for (int i = 0; i < 10; ++i) StepMove(0.5f);  // through the disarmed line
    EXPECT_EQ(runnerProbe->entered, 0);

    runner->transform().SetPosition({0, 0.01f, 0});
    finish->SetEnabled(true);
    for (int i = 0; i < 10; ++i) StepMove(0.5f);
    EXPECT_EQ(runnerProbe->entered, 1);
    EXPECT_EQ(finishProbe->entered, 1);
}

TEST_F(TriggerTest, PlacingAMoverWhileSwitchedOffInsideTheVolumeIsNoNewEntry) {
    for (int i = 0; i < 10; ++i) StepMove(0.5f);
    ASSERT_EQ(runnerProbe->entered, 1);
    for (int i = 0; i < 5; ++i) {
        runner->SetEnabled(false);
        runner->transform().SetPosition({5, 0.2f, 0.1f * i});
        runner->SetEnabled(true);
        Step();
    }
    EXPECT_EQ(runnerProbe->entered, 1);
}

TEST_F(TriggerTest, StaticCollidersDoNotEnterTriggersButDynamicBodiesDo) {
    auto& block = Box("Block", {5, 1, 0}, {0.5f, 0.5f, 0.5f});
    auto& probe = block.gameObject().AddComponent<VolumeProbe>();
    Step();
    EXPECT_EQ(probe.entered, 0);

    auto& brick = Box("Brick", {5, 6, 0}, {0.5f, 0.5f, 0.5f}, "Brick");
    auto& brickProbe = brick.gameObject().AddComponent<VolumeProbe>();
    brick.gameObject().AddComponent<RigidBody>();
    engine.RunFor(1.0f, 0.02f);  // falls through the volume onto the ground
    EXPECT_EQ(brickProbe.entered, 1);
    EXPECT_EQ(brickProbe.last, finish);
    EXPECT_EQ(probe.entered, 0);
}

TEST_F(TriggerTest, ABodyThatFallsAsleepInsideAndWakesThereDoesNotEnterAgain) {
    Box("Ground", {5, -0.5f, 0}, {4, 1, 4}, "Ground");
    auto& brick = Box("Brick", {5, 0.3f, 0}, {0.5f, 0.5f, 0.5f}, "Brick");
    auto& brickProbe = brick.gameObject().AddComponent<VolumeProbe>();
    auto& body = brick.gameObject().AddComponent<RigidBody>();
    // A ball has no exact overlap test with a box: Bullet's contacts decide for it.
    GameObject& ball = GameObject::Create("Ball");
    ball.transform().SetPosition({5, 3, 1.5f});
    ball.AddComponent<SphereCollider>().SetRadius(0.25f);
    auto& ballProbe = ball.AddComponent<VolumeProbe>();
    ball.AddComponent<RigidBody>();
    engine.RunFor(3.0f, 0.02f);  // both settle on the ground inside the volume, and sleep
    ASSERT_EQ(brickProbe.entered, 1);
    ASSERT_EQ(ballProbe.entered, 1);
    ASSERT_NEAR(body.Velocity().y, 0, 1e-6f);
    body.AddImpulse({0, 0.5f, 0});
    engine.RunFor(1.0f, 0.02f);  // a hop that stays inside
    EXPECT_EQ(brickProbe.entered, 1);
    EXPECT_EQ(finishProbe->entered, 2);
}

TEST_F(TriggerTest, NoStepRunsWhileTheTimeScaleIsZero) {
    runner->transform().SetPosition({5, 0.01f, 0});
    Time::SetTimeScale(0.0f);
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_EQ(runnerProbe->entered, 0);
    Time::SetTimeScale(1.0f);
    Step();
    EXPECT_EQ(runnerProbe->entered, 1);
}

TEST_F(TriggerTest, AHandlerMaySwitchOffTheOtherSide) {
    struct Disarm : Component {
        void OnVolumeEntered(Collider& other) override { other.gameObject().SetActive(false); }
    };
    finish->gameObject().AddComponent<Disarm>();
    runner->transform().SetPosition({5, 0.01f, 0});
    Step();
    EXPECT_FALSE(runner->gameObject().ActiveSelf());
    EXPECT_EQ(runnerProbe->entered, 0);  // switched off before its side was told
    Step();                              // a step while it is away ends the contact
    runner->gameObject().SetActive(true);
    Step();
    EXPECT_EQ(finishProbe->entered, 2);
    EXPECT_EQ(runnerProbe->entered, 0);
}

}  // namespace platform::testing
