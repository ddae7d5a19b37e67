/*
 * Steps particle systems through game time and checks their counts, states and motion. Steady()
 * supplies settings with fixed lifetime and speed so that counts can be worked out by hand, and
 * Make() attaches them to a new object under the fixture's engine. The tests then advance the
 * engine in fixed steps, so the expected numbers depend on both the elapsed time and the step.
 */
#include <gtest/gtest.h>

#include "platform/render/ParticlePresets.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

namespace platform {
namespace {

// Each range has equal ends, which removes the randomness from lifetime and speed; the fixed seed
// makes whatever else is random repeatable. A rate of 0 leaves emission to bursts or to Emit.
ParticleSettings Steady(float rate, float lifetime) {
    ParticleSettings s;
    s.rateOverTime = rate;
    s.startLifetime = {lifetime, lifetime};
    s.startSpeed = {1, 1};
    s.randomSeed = 3;
    return s;
}

class ParticleSystemTest : public ::testing::Test {
protected:
    ParticleSystem& Make(ParticleSettings s) {
        return GameObject::Create("PS").AddComponent<ParticleSystem>(std::move(s));
    }
    Engine engine;
};

TEST_F(ParticleSystemTest, EmitsAtItsRateAndParticlesDieAtTheEndOfTheirLifetime) {
    auto& ps = Make(Steady(10, 1.5f));
    EXPECT_TRUE(ps.IsPlaying());  // plays on awake
    engine.RunFor(1.0f, 1 / 60.f);
    EXPECT_EQ(ps.ParticleCount(), 10);
    engine.RunFor(1.0f, 1 / 60.f);
    EXPECT_EQ(ps.ParticleCount(), 15);  // the first 5 lived 1.5 s
    engine.RunFor(3.0f, 1 / 60.f);
    EXPECT_EQ(ps.ParticleCount(), 15);  // steady state: rate x lifetime
}

TEST_F(ParticleSystemTest, BurstsFireOnTheirCycleAndOneShotSystemsEndWhenTheLastParticleDies) {
    ParticleSettings s = Steady(0, 0.5f);
    s.looping = false;
    s.duration = 1.0f;
    // The values are time, count, cycles and interval. The second burst therefore fires 5
    // particles at 0.5 and 5 more at 0.5 + 0.25 = 0.75.
    s.bursts = {{0.0f, 20, 1, 0.1f}, {0.5f, 5, 2, 0.25f}};
    auto& ps = Make(s);
    engine.RunFrame(0.1f);
    EXPECT_EQ(ps.ParticleCount(), 20);
    engine.RunFor(0.4f, 0.1f);  // t = 0.5: the first burst dies, the second fires
    EXPECT_EQ(ps.ParticleCount(), 5);
    engine.RunFor(0.3f, 0.1f);  // t = 0.8: its second cycle fired at 0.75
    EXPECT_EQ(ps.ParticleCount(), 10);
    EXPECT_TRUE(ps.IsPlaying());
    // At t = 1.1 the duration of 1.0 has passed, so emission is over, but the burst from 0.75
    // lives until 1.25. IsPlaying stays true until the last of those particles is gone.
    engine.RunFor(0.3f, 0.1f);  // cycle over, particles still alive
    EXPECT_FALSE(ps.IsEmitting());
    EXPECT_TRUE(ps.IsPlaying());
    engine.RunFor(1.0f, 0.1f);
    EXPECT_EQ(ps.ParticleCount(), 0);
    EXPECT_FALSE(ps.IsPlaying());
}

TEST_F(ParticleSystemTest, LoopingRestartsItsBurstsEachCycle) {
    // The 10 s lifetime keeps every particle alive through the test, so the count is simply 3
    // cycles x 3 = 9.
    ParticleSettings s = Steady(0, 10.0f);
    s.duration = 0.5f;
    s.bursts = {{0.0f, 3, 1, 0.1f}};
    auto& ps = Make(s);
    engine.RunFor(1.2f, 0.1f);  // cycles start at 0, 0.5 and 1.0
    EXPECT_EQ(ps.ParticleCount(), 9);
}

TEST_F(ParticleSystemTest, StopClearEmitAndTheParticleCap) {
    ParticleSettings s = Steady(100, 10.0f);
    s.maxParticles = 30;
    s.playOnAwake = false;
    auto& ps = Make(s);
    engine.RunFor(1.0f, 0.1f);
    EXPECT_FALSE(ps.IsPlaying());
    EXPECT_EQ(ps.ParticleCount(), 0);
    // Emit works on a system that is not playing and does not start it.
    ps.Emit(4);
    EXPECT_EQ(ps.ParticleCount(), 4);
    ps.Play();
    engine.RunFor(1.0f, 0.1f);
    // A second at rate 100 asks for far more than the cap allows. The 4 particles emitted by hand
    // count towards the 30.
    EXPECT_EQ(ps.ParticleCount(), 30);
    ps.Stop();
    EXPECT_FALSE(ps.IsPlaying());
    ps.Clear();
    // Time keeps running after Stop and Clear to show that a stopped system adds nothing more.
    engine.RunFor(1.0f, 0.1f);
    EXPECT_EQ(ps.ParticleCount(), 0);
    ps.Play();
    engine.RunFrame(0.1f);
    ps.Stop(ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(ps.ParticleCount(), 0);
}

TEST_F(ParticleSystemTest, ParticlesMoveInWorldSpaceUnderGravityAndFollowGameTime) {
    ParticleSettings s = Steady(0, 10.0f);
    s.shape = ParticleShape::Point;
    s.direction = {0, 1, 0};
    s.startSpeed = {2, 2};
    s.gravityModifier = 1;
    auto& ps = Make(s);
    ps.transform().SetPosition({3, 0, 0});
    ps.Emit(1);
    engine.RunFor(0.2f, 0.1f);
    const Particle& p = ps.particles().front();
    EXPECT_NEAR(p.position.x, 3, 1e-4f);
    // Two steps of 0.1 s take 9.81 x 0.2 = 1.962 off the starting speed of 2, leaving about 0.04,
    // so the particle is still just rising.
    EXPECT_NEAR(p.velocity.y, 2 - 9.81f * 0.2f, 1e-3f);
    EXPECT_GT(p.position.y, 0.0f);
    Time::SetTimeScale(0);
    // Copied by value, because p refers to the live particle and would follow any movement.
    Vector3 before = p.position;
    engine.RunFor(0.5f, 0.1f);
    EXPECT_EQ(ps.particles().front().position, before);
    // The time scale is static, so it is put back for the tests that run after this one.
    Time::SetTimeScale(1);
}

TEST_F(ParticleSystemTest, PresetsProduceTheirBursts) {
    auto& confetti = Make(ParticlePresets::Confetti());
    auto& sparks = Make(ParticlePresets::HitSparks());
    auto& smoke = Make(ParticlePresets::Smoke());
    engine.RunFrame(1 / 60.f);
    EXPECT_EQ(confetti.ParticleCount(), 80);
    EXPECT_EQ(sparks.ParticleCount(), 24);
    for (const auto& p : confetti.particles()) EXPECT_GT(p.velocity.y, 0.0f);  // thrown upwards
    // Long enough for the sparks to burn out and end by themselves, while the smoke keeps
    // emitting; its count is checked against a lower bound.
    engine.RunFor(1.0f, 1 / 60.f);
    EXPECT_EQ(sparks.ParticleCount(), 0);
    EXPECT_FALSE(sparks.IsPlaying());
    EXPECT_GE(smoke.ParticleCount(), 11);
    EXPECT_TRUE(smoke.IsPlaying());
}

}  // namespace
}  // namespace platform
