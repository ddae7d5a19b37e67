/*
 * Puts runners among boxes and triggers and advances the physics in steps of 0.02 seconds, then
 * compares positions, states and animator flags with values worked out by hand. The usual order is
 * ground and obstacles, runners, start of the race, steps. Expected distances are speed times
 * steps times 0.02, so they depend on the fixture's default speeds. A test that needs a second
 * layout calls Fresh in between. The brick tests also run the engine in frames, because animation
 * and delays follow frame time there.
 */
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>

#include <nlohmann/json.hpp>

#include "CharacterFixture.h"
#include "game/characters/BrickBehaviour.h"
#include "game/characters/RaceLevel.h"
#include "game/trace/Trace.h"
#include "platform/physics/RigidBody.h"

namespace chars_test {

using CharacterRays = CharacterTest;
using CharacterSteps = CharacterTest;
using CharacterStates = CharacterTest;
using CharacterBricks = CharacterTest;
using CharacterRace = CharacterTest;

// Wall faces are given as x positions with the runner at 0, so the left one is negative and its
// distance is the negated value.
struct SideCase {
    float left, right;
    bool expectRight;
    bool expectHit;
};

TEST_F(CharacterRays, ClosestSideTakesTheNearerWallAndTiesGoLeft) {
    for (SideCase c : {SideCase{-4, 4, false, true}, SideCase{-4, 3, true, true}, SideCase{-2, 4, false, true},
                       SideCase{-12, 12, false, false}}) {
        SCOPED_TRACE(::testing::Message() << "walls at " << c.left << " and " << c.right);
        Fresh();
        Ground();
        Walls(c.left, c.right);
        auto& bot = Bot();
        // Only walls within 10 count. At -4 and 4 the tie goes left, and at -12 and 12 nothing is
        // hit and isRight stays false.
        auto side = bot.ClosestSide(10);
        EXPECT_EQ(side.isRight, c.expectRight);
        ASSERT_EQ(side.hit.has_value(), c.expectHit);
        if (c.expectHit) {
            EXPECT_NEAR(side.hit->distance, c.expectRight ? c.right : -c.left, 1e-3f);
        }
    }
}

TEST_F(CharacterSteps, TurnsTowardTheReferenceWallOnlyWhenOneIsInRange) {
    Ground();
    Walls(-4, 4);
    auto& near = Bot("Near", {0, 0.2f, 0});
    StartRace();
    near.transform().SetEulerAngles({0, 20, 0});
    // Pausing takes away the forward run but leaves steering active, so the turn can be measured
    // alone.
    near.CurrentState()->PauseState();
    Steps(1);
    // t = 5 * 0.02 = 0.1 of the 20 degrees.
    EXPECT_NEAR(near.transform().EulerAngles().y, 18.0f, 0.05f);

    Fresh();
    Ground();
    Walls(-12, 12);
    auto& far = Bot("Far", {0, 0.2f, 0});
    StartRace();
    far.transform().SetEulerAngles({0, 20, 0});
    far.CurrentState()->PauseState();
    Steps(5);
    // A single step with a wall in range would already have taken off 2 degrees, so an unchanged
    // angle after five steps shows that no wall was used.
    EXPECT_NEAR(far.transform().EulerAngles().y, 20.0f, 1e-3f);
}

// The block reaches from blockMin to blockMax in x, straight ahead of a runner at 0. The expected
// value is the sideways offset, positive to the right.
struct SeparatorCase {
    float blockMin, blockMax;
    float expected;
};

TEST_F(CharacterRays, SeparatorAvoidanceTakesTheFirstFreeOffsetRightFirst) {
    for (SeparatorCase c :
         {SeparatorCase{-0.3f, 0.3f, 3.4f}, SeparatorCase{-0.5f, 0.3f, 3.4f}, SeparatorCase{-0.3f, 0.5f, -3.4f},
          SeparatorCase{-0.1f, 0.1f, 3.2f}, SeparatorCase{-5, 5, 0}, SeparatorCase{4, 5, 0}}) {
        SCOPED_TRACE(::testing::Message() << "block " << c.blockMin << ".." << c.blockMax);
        Fresh();
        Box("Separator", {c.blockMin, 0, 1}, {c.blockMax, 2, 6}, "Wall");
        auto& bot = Bot("Bot", {0, 0.2f, 0});
        // Widening the block to 0.5 on the right turns 3.4 into -3.4, while the same widening on
        // the left changes nothing, because the right is tried first. A result of 0 means either
        // that no offset is free, as for -5..5, or that nothing is in the way, as for 4..5.
        EXPECT_NEAR(bot.GetAvoidSeparatorPosition(), c.expected, 1e-4f);
    }
}

TEST_F(CharacterSteps, SeparatorAheadSlidesTheRunnerRightAtThreePointFour) {
    Ground();
    Box("Separator", {-0.3f, 0, 1}, {0.3f, 2, 6}, "Wall");
    auto& bot = Bot("Bot", {0, 0.2f, 0});
    StartRace();
    bot.CurrentState()->PauseState();
    Steps(1);
    // The offset acts as a sideways speed here: 3.4 * 0.02 = 0.068 in one step.
    EXPECT_NEAR(bot.transform().Position().x, 3.4f * 0.02f, 1e-3f);
}

TEST_F(CharacterSteps, SteeringIntoANearWallIsZeroedAndDoesNotMove) {
    Ground();
    Box("RightWall", {0.8f, 0, -10}, {1.8f, 3, 50}, "Wall");
    auto& player = Player({0, 0.2f, 0});
    StartRace();
    player.OnPointerUp();  // paused: no forward movement
    // The steering input is set directly, without a drag, so that its exact size is known.
    player._diffX = 0.5f;
    Steps(1);
    // The blocked input is cleared, not merely skipped, so it cannot push the runner in a later
    // step.
    EXPECT_EQ(player._diffX, 0.0f);
    EXPECT_NEAR(player.transform().Position().x, 0.0f, 1e-5f);

    // Away from the wall the same input moves it 0.1 to the left.
    player._diffX = -0.5f;
    Steps(1);
    EXPECT_NEAR(player.transform().Position().x, -0.1f, 1e-4f);
}

// --- States

struct HeightCase {
    const char* tag;
    float expectedY;
};

TEST_F(CharacterStates, StatesSitAtTheirHeightAboveTheGroundRayHit) {
    for (HeightCase c : {HeightCase{"Swim", -1.7f}, HeightCase{"Run", 0.2f}, HeightCase{"Lift", 0.2f}}) {
        SCOPED_TRACE(c.tag);
        Fresh();
        // A pool: water surface at 0 over a floor at -3 (runners pass through water).
        Box("Floor", {-10, -4, -10}, {10, -3, 200}, "Ground");
        Box("Water", {-10, -0.1f, -10}, {10, 0, 200}, "Water");
        Trigger(c.tag, 0.6f, 100);
        auto& bot = Bot("Bot", {0, 0.2f, 0});
        StartRace();
        // Thirty steps are 0.6 seconds, enough to enter the trigger and settle. The z check
        // afterwards shows that the runner kept advancing while its height was fitted.
        Steps(30);
        EXPECT_EQ(bot.CurrentState()->StateName(), std::string(c.tag) + "State");
        // Measured from the water surface at 0, a swimmer sits 1.7 below it and the other two 0.2
        // above it.
        EXPECT_NEAR(bot.transform().Position().y, c.expectedY, 1e-3f);
        EXPECT_GT(bot.transform().Position().z, 1.0f);
    }
}

TEST_F(CharacterStates, ClimbingMovesStraightUpWithoutGroundFitting) {
    Ground();
    Trigger("Climb", 0.4f, 0.6f);
    // Wide enough that no front ray finds a way round it.
    Box("ClimbWall", {-7, 0, 1.0f}, {7, 8, 2}, "ClimbWall");
    auto& bot = Bot("Bot", {0, 0.2f, 0});
    StartRace();
    Steps(10);
    ASSERT_EQ(bot.CurrentState()->StateName(), "ClimbState");
    // While climbing, the side rays look for the climbing wall alone.
    EXPECT_EQ(bot.SideRayMask, platform::LayerMask::GetMask({"ClimbWall"}));
    // The start is taken only after the state is entered, so the approach does not count. Ten
    // steps at climbing speed 3 then give 0.6.
    Vector3 before = bot.transform().Position();
    Steps(10);
    Vector3 after = bot.transform().Position();
    EXPECT_NEAR(after.y - before.y, 10 * 0.02f * 3.0f, 1e-3f);
    EXPECT_NEAR(after.x, before.x, 1e-5f);
    EXPECT_NEAR(after.z, before.z, 1e-5f);
    EXPECT_TRUE(Param(bot, B::CharacterAnimationController::IsClimbing));
}

TEST_F(CharacterStates, LeavingTheClimbStateRaisesItsExitFirstAndPassesIntoRunning) {
    Ground();
    Trigger("Climb", 0.4f, 0.6f);
    Box("ClimbWall", {-7, 0, 1.0f}, {7, 4, 2}, "ClimbWall");
    // The runner's head reaches this trigger once its feet are above 5.
    Box("TopRun", {-3, 6.8f, 0}, {3, 9, 2}, "Trigger", "Run", true);
    Box("Top", {-3, 3, 1.0f}, {3, 4, 30}, "Ground");
    std::vector<bool> cameraCalls;
    auto& player = Player({0, 0.2f, 0});
    platform::ScopedConnection climbs = player.ClimbToggled.Subscribe([&](bool on) { cameraCalls.push_back(on); });
    StartRace();
    player.OnPointerDown({100, 100});
    bool climbingAtExit = false;
    auto& climb = static_cast<B::States::ClimbStateBehaviour&>(player.ClimbState());
    // The flag is read inside the exit event. It is still set there, which proves that the event
    // comes before the animator leaves the climb.
    auto c = climb.OnExitState.Subscribe(
        [&] { climbingAtExit = Param(player, B::CharacterAnimationController::IsClimbing); });
    std::vector<std::string> entered;
    // Subscribed after the start of the race, so a state entered at the start is not in the list.
    auto e = player.StateEntered.Subscribe(
        [&](B::CharacterBehaviour::StateType& state) { entered.push_back(state.StateName()); });
    Steps(200);
    EXPECT_TRUE(climbingAtExit);
    EXPECT_EQ(player.CurrentState()->StateName(), "RunState");
    EXPECT_EQ(entered, (std::vector<std::string>{"ClimbState", "RunState"}));
    EXPECT_EQ(cameraCalls, (std::vector<bool>{true, false}));
    // Over the top and onto the platform.
    EXPECT_NEAR(player.transform().Position().y, 4.2f, 1e-3f);
    EXPECT_GT(player.transform().Position().z, 2.5f);
}

TEST_F(CharacterStates, ATriggerBeforeTheRaceIsRefused) {
    Ground();
    Trigger("Swim", 0.0f, 2.0f);
    auto& bot = Bot("Bot", {0, 0.2f, -3});
    ToCountDown();
    // Nobody runs during the countdown, so the runner is moved into the trigger by hand. It began
    // at z -3, outside, to make this a fresh entry.
    bot.transform().SetPosition({0, 0.2f, 1});
    Steps(3);
    EXPECT_EQ(bot.CurrentState()->StateName(), "EmptyState");
    EXPECT_FALSE(Param(bot, B::CharacterAnimationController::IsSwimming));
}

TEST_F(CharacterStates, APausedRunIdlesAndStandsStill) {
    Ground();
    auto& player = Player({0, 0.2f, 0});
    StartRace();
    player.OnPointerDown({10, 10});
    Steps(10);
    // Ten steps at running speed 5 are 1.0.
    EXPECT_NEAR(player.transform().Position().z, 10 * 0.02f * 5, 1e-3f);
    EXPECT_TRUE(Param(player, B::CharacterAnimationController::IsRunning));

    player.OnPointerUp();
    Vector3 held = player.transform().Position();
    Steps(25);
    EXPECT_TRUE(player.CurrentState()->IsPaused);
    EXPECT_FALSE(Param(player, B::CharacterAnimationController::IsRunning));
    EXPECT_NEAR((player.transform().Position() - held).magnitude(), 0.0f, 1e-5f);

    // The running flag has to return within this call, before any physics step.
    player.OnPointerDown({10, 10});
    EXPECT_TRUE(Param(player, B::CharacterAnimationController::IsRunning));
    // Five steps would cover 0.5 at full speed, and the bound of 0.4 leaves some room.
    Steps(5);
    EXPECT_GT(player.transform().Position().z, held.z + 0.4f);
}

TEST_F(CharacterStates, FreezingStatesStopTheAnimatorAndResumeIt) {
    Ground();
    Trigger("Swim", 0.4f, 50);
    auto& player = Player({0, 0.2f, 0});
    StartRace();
    player.OnPointerDown({10, 10});
    Steps(5);
    ASSERT_EQ(player.CurrentState()->StateName(), "SwimState");
    player.OnPointerUp();
    // A paused swim freezes the animation by setting its speed to 0, whereas a paused run switches
    // to idling through the IsRunning flag.
    EXPECT_EQ(player.CharacterAnimationController()->Anim()->speed(), 0.0f);
    player.OnPointerDown({10, 10});
    EXPECT_EQ(player.CharacterAnimationController()->Anim()->speed(), 1.0f);
}

// --- Bonus values

class FakeSkin : public platform::Component, public B::ICharacterSkin {
public:
    B::MiniGameValueDictionary counts;
    bool wheels = false;
    std::vector<bool> wheelCalls;
    B::MiniGameValueDictionary GetMiniGameBonusValues() override { return counts; }
    bool IsUsingWheels() const override { return wheels; }
    void ToggleWheelRun(bool on) override { wheelCalls.push_back(on); }
};

TEST_F(CharacterRace, BonusValuesComeFromTheSkinCountsAtRaceStart) {
    Ground();
    auto tuning = Tuning("Bot", 5, 10, 3, 20, 6);
    tuning.bonusValues[B::MiniGameType::Run] = 1.5f;
    auto& bot = B::BuildRunner(tuning, false);
    auto& skin = bot.gameObject().AddComponent<FakeSkin>();
    skin.counts[B::MiniGameType::Swim] = 2;
    skin.counts[B::MiniGameType::Hit] = 1;
    StartRace();
    // A count is multiplied by a value per piece, 2 for Swim and 10 for Hit. Two Swim pieces give
    // 4, which on top of the default 10 makes 14.
    EXPECT_FLOAT_EQ(bot._miniGameBonusValues.At(B::MiniGameType::Swim), 4.0f);
    EXPECT_FLOAT_EQ(bot.GetMiniGameValue(B::MiniGameType::Swim), 14.0f);
    EXPECT_FLOAT_EQ(bot._miniGameBonusValues.At(B::MiniGameType::Hit), 10.0f);
    // Not reported by the skin: keeps what it had.
    EXPECT_FLOAT_EQ(bot._miniGameBonusValues.At(B::MiniGameType::Run), 1.5f);
}

TEST_F(CharacterRace, WheeledSkinsRunOnWheels) {
    Ground();
    auto& bot = Bot();
    auto& skin = bot.gameObject().AddComponent<FakeSkin>();
    skin.wheels = true;
    StartRace();
    EXPECT_EQ(skin.wheelCalls, (std::vector<bool>{true}));
    EXPECT_TRUE(Param(bot, B::CharacterAnimationController::IsWheelRunning));
}

TEST_F(CharacterRace, AMissingMiniGameValueFails) {
    auto& bot = Bot();
    // The default is taken away to show that a missing entry throws instead of counting as 0.
    bot._miniGameDefaultValues.Remove(B::MiniGameType::Lift);
    EXPECT_THROW(bot.GetMiniGameValue(B::MiniGameType::Lift), std::out_of_range);
}

TEST_F(CharacterRace, TheWinnerDancesAndTheOthersAreSad) {
    platform::LogCapture quiet;
    Ground();
    auto& finish = Box("Finish", {-3, 0, 3}, {3, 3, 4}, "Finish", "Finish", true);
    (void)finish;
    auto& winner = Bot("Winner", {1, 0.2f, 0});
    // Starts 3 behind the winner, so the race is decided before it can reach the finish itself.
    auto& other = Bot("Other", {-1, 0.2f, -3});
    B::CharacterBehaviour* reported = nullptr;
    auto c = B::VyxLevelBehaviour::SomeoneReachedFinish.Subscribe([&](B::CharacterBehaviour* r) { reported = r; });
    StartRace();
    // At speed 5, 60 steps would carry a runner 6 forward, while the winner needs about 3 to reach
    // the finish.
    Steps(60);
    EXPECT_EQ(reported, &winner);
    EXPECT_EQ(level->GamePhase(), B::GamePhaseType::Finished);
    EXPECT_TRUE(Param(winner, B::CharacterAnimationController::IsDancing));
    EXPECT_TRUE(Param(other, B::CharacterAnimationController::IsSad));
    EXPECT_FALSE(other.IsRunning());
    EXPECT_EQ(other.CurrentState()->StateName(), "EmptyState");
    // The race is over: nobody moves any more.
    Vector3 stopped = other.transform().Position();
    Steps(20);
    // The comparison is exact, so even a tiny drift after the end would fail.
    EXPECT_EQ(other.transform().Position(), stopped);
    // The event belongs to the class and outlives this test. Left connected, the handler would
    // write to a local variable that is gone.
    c.Disconnect();
}

// A race level of the runners' own, without the game loop: it records who reached the finish.
class FakeRaceLevel : public platform::Component, public B::IRaceLevel {
public:
    B::GamePhaseType GamePhase() const override { return B::GamePhaseType::Running; }
    platform::Transform* FinishTransform() const override { return nullptr; }
    float LevelLength() const override { return 0; }
    void OnSomeoneReachedFinish(B::CharacterBehaviour* runner) override { finishers.push_back(runner); }
    std::vector<B::CharacterBehaviour*> finishers;
};

TEST_F(CharacterRace, RunnersReportTheFinishToThePublishedLevelWhichReadsAsNoneOnceDestroyed) {
    platform::LogCapture quiet;
    Ground();
    Box("Finish", {-3, 0, 3}, {3, 3, 4}, "Finish", "Finish", true);
    auto& runner = Bot("Runner", {1, 0.2f, 0});
    StartRace();
    GameObject& fakeObject = GameObject::Create("FakeLevel");
    auto& fake = fakeObject.AddComponent<FakeRaceLevel>();
    // Published after StartRace, so the fixture's own level starts the race and only the finish
    // goes to the fake.
    B::RaceLevel::Publish(&fake);
    // Asking for a type that the published level does not have gives null, not a wrong cast.
    EXPECT_EQ(B::RaceLevel::CurrentAs<B::VyxLevelBehaviour>(), nullptr);
    Steps(60);
    EXPECT_EQ(fake.finishers, std::vector<B::CharacterBehaviour*>{&runner});
    EXPECT_EQ(level->GamePhase(), B::GamePhaseType::Running);  // the fixture's level heard nothing
    // Nothing withdraws the level explicitly; destroying its object must be enough for Current to
    // read as null.
    GameObject::DestroyImmediate(&fakeObject);
    EXPECT_EQ(B::RaceLevel::Current(), nullptr);
}

TEST_F(CharacterRace, PaintingResetsTheRunnerToEmptyAndUnturned) {
    Ground();
    auto& bot = Bot();
    StartRace();
    bot.transform().SetEulerAngles({0, 30, 0});
    level->CompleteCurrentGamePhase();  // Finished
    level->CompleteCurrentGamePhase();  // Painting
    EXPECT_EQ(bot.CurrentState()->StateName(), "EmptyState");
    EXPECT_EQ(bot.transform().Rotation(), platform::Quaternion::identity());
}

// --- Brick walls

struct BrickFixture {
    GameObject* section;
    B::BrickBehaviour* wall;
};

// A Hit section with its entry trigger and one wall (of `width`, six bricks) at each x.
static std::pair<GameObject*, std::vector<B::BrickBehaviour*>> MakeHitSection(float z, float health,
                                                                              std::vector<float> xs, float width) {
    GameObject& section = GameObject::Create("HitSection");
    section.SetTag("Hit");
    GameObject& trigger = GameObject::Create("Trigger", &section.transform());
    trigger.SetTag("Hit");
    trigger.SetLayer(platform::Layers::NameToLayer("Trigger"));
    // The trigger sits 1 in front of the walls, so a runner enters it before it touches a brick.
    trigger.transform().SetPosition({0, 1.5f, z - 1.0f});
    auto& tb = trigger.AddComponent<platform::BoxCollider>();
    tb.SetSize({12, 3, 0.5f});
    tb.SetIsTrigger(true);
    std::vector<B::BrickBehaviour*> walls;
    for (size_t w = 0; w < xs.size(); ++w) {
        GameObject& wallObject = GameObject::Create("BrickWall" + std::to_string(w), &section.transform());
        // The wall is put together while inactive and switched on last, so that its bricks and
        // health are in place once it becomes active.
        wallObject.SetActive(false);
        wallObject.SetLayer(platform::Layers::NameToLayer("Brick"));
        wallObject.transform().SetPosition({xs[w], 1.5f, z});
        wallObject.AddComponent<platform::BoxCollider>().SetSize({width, 3, 0.5f});
        for (int i = 0; i < 6; ++i) {
            GameObject& brick = GameObject::Create("Brick" + std::to_string(i), &wallObject.transform());
            brick.SetLayer(platform::Layers::NameToLayer("Brick"));
            // Six centres are spread evenly about the middle: -2.5 to 2.5 for a width of 6, and
            // -0.625 to 0.625 for 1.5. Bricks take 0.9 of their share, which leaves a gap between
            // neighbours.
            brick.transform().SetLocalPosition({(-2.5f + static_cast<float>(i)) * width / 6, 0, 0});
            brick.AddComponent<platform::BoxCollider>().SetSize({0.9f * width / 6, 0.5f, 0.5f});
            auto& body = brick.AddComponent<platform::RigidBody>();
            body.SetUseGravity(false);
            // Bricks hang still, without gravity, until the wall breaks and releases them.
            body.SetIsKinematic(true);
        }
        auto& wall = wallObject.AddComponent<B::BrickBehaviour>();
        wall.SetHealth(health);
        wallObject.SetActive(true);
        walls.push_back(&wall);
    }
    return {&section, walls};
}

static BrickFixture MakeBrickWall(CharacterTest&, float z, float health) {
    auto [section, walls] = MakeHitSection(z, health, {0}, 6);
    return {section, walls[0]};
}

TEST_F(CharacterBricks, TheFifthBlowBreaksTheWallThenTheRunnerIdlesHalfASecondAndRuns) {
    Ground();
    auto brick = MakeBrickWall(*this, 3, 100);
    auto& bot = Bot("Bot", {0, 0.2f, 0});
    StartRace();
    Steps(20);
    ASSERT_EQ(bot.CurrentState()->StateName(), "HitState");
    ASSERT_EQ(bot.CurrentTarget(), brick.wall);
    auto* anim = bot.CharacterAnimationController();
    int broken = 0;
    auto counting = bot.WallBroken.Subscribe([&] { ++broken; });
    // The blows are delivered by hand, so the count does not depend on the animation. At 20 each,
    // four take the wall from 100 to 20 and the fifth finishes it.
    for (int blow = 1; blow <= 4; ++blow) anim->PlayHitParticle();
    EXPECT_FLOAT_EQ(brick.wall->Health(), 20.0f);
    EXPECT_EQ(bot.CurrentState()->StateName(), "HitState");
    EXPECT_EQ(broken, 0);
    anim->PlayHitParticle();
    EXPECT_LE(brick.wall->Health(), 0.0f);
    EXPECT_EQ(broken, 1);
    EXPECT_EQ(bot.CurrentTarget(), nullptr);
    EXPECT_EQ(bot.CurrentState()->StateName(), "EmptyState");
    // Real time: a frozen game clock does not hold it back.
    platform::Time::SetTimeScale(0);
    // 0.45 seconds is just short of the half second, and the 0.1 that follows passes it.
    engine->RunFor(0.45f, 1.0f / 60);
    EXPECT_EQ(bot.CurrentState()->StateName(), "EmptyState");
    engine->RunFor(0.1f, 1.0f / 60);
    EXPECT_EQ(bot.CurrentState()->StateName(), "RunState");
    // The time scale is global, so it is set back before anything else relies on the clock.
    platform::Time::SetTimeScale(1);
    // Further blows land nowhere.
    anim->PlayHitParticle();
    EXPECT_LE(brick.wall->Health(), 0.0f);
}

TEST_F(CharacterBricks, TheHittingAnimationDeliversTheBlows) {
    Ground();
    // With 1000 health the wall outlasts the test, so the runner keeps swinging.
    auto brick = MakeBrickWall(*this, 3, 1000);
    auto& bot = Bot("Bot", {0, 0.2f, 0});
    StartRace();
    Steps(20);
    ASSERT_EQ(bot.CurrentState()->StateName(), "HitState");
    float before = brick.wall->Health();
    // Two seconds hold three or four swings, depending on where in a swing the run starts, hence
    // 60 to 80. The remainder check rules out partial blows.
    engine->RunFor(2.0f, 1.0f / 60);
    float dealt = before - brick.wall->Health();
    // One blow per 0.5 s swing.
    EXPECT_GE(dealt, 60.0f);
    EXPECT_LE(dealt, 80.0f);
    EXPECT_FLOAT_EQ(std::fmod(dealt, 20.0f), 0.0f);
}

TEST_F(CharacterBricks, BricksBurstOnceAsRigidBodiesAndGoTenSecondsLater) {
    Ground();
    auto brick = MakeBrickWall(*this, 3, 100);
    int explosions = 0;
    auto c = brick.wall->OnBricksExplode.Subscribe([&] { ++explosions; });
    // Taken before the wall breaks. These handles read as null once their brick is destroyed,
    // which is how the end of the test sees them go.
    auto bricks = brick.wall->Bricks();
    ASSERT_EQ(bricks.size(), 6u);
    brick.wall->SetHealth(-5);
    brick.wall->SetHealth(-5);
    // Each call that leaves the wall dead raises the event, so a subscriber must be ready to hear
    // it more than once.
    EXPECT_EQ(explosions, 2);
    EXPECT_TRUE(brick.wall->IsDead());
    for (auto& b : bricks) {
        EXPECT_FALSE(b->IsKinematic());
        EXPECT_TRUE(b->UseGravity());
        EXPECT_GE(b->Velocity().y, 5.0f);
        EXPECT_LE(b->Velocity().y, 14.0f);
        EXPECT_GE(b->Velocity().z, 1.0f);
    }
    float y0 = bricks[0]->transform().Position().y;
    Steps(10);
    EXPECT_GT(bricks[0]->transform().Position().y, y0);
    // The 10 steps before this are 0.2 seconds, so this ends at 9.7, just before the bricks go,
    // and the next run ends at 10.4.
    engine->RunFor(9.5f, 1.0f / 30);
    for (auto& b : bricks) EXPECT_NE(b.Get(), nullptr);
    engine->RunFor(0.7f, 1.0f / 30);
    for (auto& b : bricks) EXPECT_EQ(b.Get(), nullptr);
    c.Disconnect();
}

// Every runner has a wall of its own in its lane: only its own blows break it, so its Hit
// bonus alone decides how long it stands there.
TEST_F(CharacterBricks, EachRunnerBreaksTheWallInItsLaneWithItsOwnBlowsOnly) {
    Ground();
    auto [section, walls] = MakeHitSection(3, 100, {-1.5f, 1.5f}, 1.5f);
    auto& left = Bot("Left", {-1.5f, 0.2f, 0});
    auto& right = Bot("Right", {1.5f, 0.2f, 0});
    // The index is what the trace writes as the runner, and the last check uses it to tell who
    // broke the wall.
    left.RunnerIndex = 1;
    right.RunnerIndex = 2;
    // The process id keeps test processes that run side by side from writing to the same file.
    const std::string tracePath = testing::TempDir() + "wall-trace-" + std::to_string(::getpid()) + ".jsonl";
    ASSERT_TRUE(game::Trace::Open(tracePath));
    StartRace();
    Steps(20);
    ASSERT_EQ(left.CurrentTarget(), walls[0]);
    ASSERT_EQ(right.CurrentTarget(), walls[1]);
    EXPECT_EQ(walls[0]->Owner(), &left);
    for (int blow = 0; blow < 5; ++blow) left.CharacterAnimationController()->PlayHitParticle();
    EXPECT_TRUE(walls[0]->IsDead());
    EXPECT_FLOAT_EQ(walls[1]->Health(), 100.0f);
    EXPECT_EQ(right.CurrentState()->StateName(), "HitState");
    right.CharacterAnimationController()->PlayHitParticle();
    EXPECT_FLOAT_EQ(walls[1]->Health(), 80.0f);
    // Closing the trace first makes sure the whole file can be read.
    game::Trace::Close();

    std::ifstream in(tracePath);
    std::vector<nlohmann::json> broken;
    for (std::string line; std::getline(in, line);)
        if (auto j = nlohmann::json::parse(line); j["event"] == "WallBroken") broken.push_back(j);
    std::remove(tracePath.c_str());
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_EQ(broken[0]["runner"], 1);
}

// A runner that comes upon a wall another runner has taken (or one already broken) takes the
// nearest free one; with more runners than walls they share the nearest.
TEST_F(CharacterBricks, ARunnerTakesTheNearestWallNobodyElseHasTaken) {
    Ground();
    auto [section, walls] = MakeHitSection(3, 100, {0, 1.5f, -3}, 1.5f);
    auto& first = Bot("First", {0, 0.2f, 0.5f});
    // It is nearest to the middle wall, 0.3 away, but the first runner starts 0.5 ahead and takes
    // that one. The free wall at 1.5 is the next nearest.
    auto& second = Bot("Second", {0.3f, 0.2f, 0});
    walls[2]->SetHealth(0);  // broken: never a wall of its own
    StartRace();
    Steps(20);
    EXPECT_EQ(first.CurrentTarget(), walls[0]);
    EXPECT_EQ(second.CurrentTarget(), walls[1]);

    Fresh();
    Ground();
    // With a single wall there is no free one left for the second runner, so both get the same
    // target.
    auto [sharedSection, shared] = MakeHitSection(3, 100, {0}, 1.5f);
    auto& a = Bot("A", {0, 0.2f, 0.5f});
    auto& b = Bot("B", {0.3f, 0.2f, 0});
    StartRace();
    Steps(20);
    EXPECT_EQ(a.CurrentTarget(), shared[0]);
    EXPECT_EQ(b.CurrentTarget(), shared[0]);
}

TEST_F(CharacterBricks, AHitTriggerWithoutAWallIsIgnored) {
    Ground();
    // The section holds the trigger but no wall, so there is nothing to aim at and the runner has
    // to stay in its run state.
    GameObject& section = GameObject::Create("Section");
    Box("Hit", {-3, 0, 0.5f}, {3, 3, 1}, "Trigger", "Hit", true, &section.transform());
    auto& bot = Bot("Bot", {0, 0.2f, 0});
    StartRace();
    Steps(20);
    EXPECT_EQ(bot.CurrentState()->StateName(), "RunState");
}

}  // namespace chars_test
