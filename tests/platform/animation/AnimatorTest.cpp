/*
 * Checks poses, the choice of animation states and the writing of poses onto a figure's limbs. The
 * Pose tests work on the limb container alone: its order, its reuse between samples and its exact
 * rotations. The Animator tests build a small figure, set bool parameters and move time on, either
 * by engine frames or by calling Advance directly. They then read the limb transforms, the current
 * state and the events that reached a listener. Limb offsets are added to each limb's own rest
 * position, which is why the figure's limbs do not rest at zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/animation/Animator.h"
#include "platform/animation/ProceduralClips.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

using namespace platform;

namespace {

// Counts animation events with the game time they arrived at.
class EventListener : public Component {
public:
    explicit EventListener(std::string handles) : _handles(std::move(handles)) {}
    bool OnAnimationEvent(const std::string& name) override {
        // Returning false tells the animator that this component does not handle the name. An
        // event that no component handles is logged, which the "Start" event below relies on.
        if (name != _handles) return false;
        times.push_back(Time::time());
        return true;
    }
    std::vector<double> times;

private:
    std::string _handles;
};

// A runner figure from named parts, as the game builds it.
GameObject& MakeFigure() {
    GameObject& root = GameObject::Create("Runner");
    GameObject& body = GameObject::Create("Body", &root.transform());
    // Each limb rests at height 1, so a pose offset shows up as a sum: an offset of 0.1 must give
    // 1.1. A pose that replaced the rest position would give 0.1.
    for (const char* limb : {"Head", "Torso", "LeftHand", "RightHand", "LeftLeg", "RightLeg"})
        GameObject::Create(limb, &body.transform()).transform().SetLocalPosition({0, 1, 0});
    return root;
}

std::shared_ptr<AnimationClip> SwingClip(float length, std::vector<AnimationEventMark> events = {}) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "Swing";
    clip->length = length;
    // The hand angle is 360 times the clip position u, so the hand's rotation tells how far the
    // clip has run: 90 degrees at a quarter.
    clip->sample = [](float u, Pose& p) { p.Set("RightHand", {360.0f * u, 0, 0}); };
    clip->events = std::move(events);
    return clip;
}

constexpr float kDt = 1.0f / 60.0f;

// A figure whose head and right hand the tests pose.
class AnimatedFigure : public testing::Test {
protected:
    // Members are initialised in this order: the engine exists before the figure is made, and the
    // figure before its limbs are looked up. Reordering them would break the lookups.
    Engine engine;
    GameObject& go = MakeFigure();
    Transform* head = go.transform().Find("Body/Head");
    Transform* hand = go.transform().Find("Body/RightHand");
};

}  // namespace

TEST(Pose, AClearedPoseHoldsOnlyWhatIsSetAgain) {
    Pose p;
    p.Set("Head", {10, 0, 0}, {0, 1, 0});
    p.Set("Torso", {0, 20, 0});
    p.Set("LeftLeg", {0, 0, 30});
    p.limbs.clear();
    EXPECT_TRUE(p.limbs.empty());
    // Fewer limbs, in another order, one of them set without an offset.
    p.Set("Torso", {5, 0, 0});
    // Indexing a limb that is not there creates it with the identity rotation, so nothing of the
    // 10 degrees set before the clear may show here.
    p.limbs["Head"].offset = {0, 0, 2};
    ASSERT_EQ(p.limbs.size(), 2u);
    EXPECT_FALSE(p.limbs.contains("LeftLeg"));
    // Iteration follows the order in which limbs were set after the clear, not their order before
    // it.
    EXPECT_EQ(p.limbs.begin()->first, "Torso");
    EXPECT_TRUE(p.limbs.find("Torso")->second.rotation == Quaternion::Euler(5, 0, 0));
    const LimbPose& head = p.limbs.find("Head")->second;
    EXPECT_TRUE(head.rotation == Quaternion::identity());
    EXPECT_EQ(head.offset, (Vector3{0, 0, 2}));
    int seen = 0;
    // A leftover LeftLeg would add 100, so a sum of 2 proves that iteration visits exactly the two
    // live limbs.
    for (auto& entry : p.limbs) seen += entry.first == "LeftLeg" ? 100 : 1;
    EXPECT_EQ(seen, 2);
}

TEST(Pose, EulerAnglesGiveExactlyTheRotationOfQuaternionEuler) {
    // Every angle set is the rotation Quaternion::Euler gives, to the bit, whether the slot saw the
    // same angles before or not (+0 and -0 included), and whatever order the limbs come in.
    const std::vector<std::vector<std::pair<const char*, Vector3>>> samples = {
        {{"Body", {8, 0, 0}}, {"Head", {-6, 3, 0}}, {"LeftLeg", {0, 0, 0}}},
        {{"Body", {8, 0, 0}}, {"Head", {-6, 4, 0}}, {"LeftLeg", {-0.0f, 0, 0}}},
        {{"LeftLeg", {0, 0, 0}}, {"Body", {8, 0, 0}}},  // another order, one limb left out
        {{"Head", {-6, 4, 0}}, {"Torso", {0, 370, -0.0f}}, {"Body", {8, 0, 1e-30f}}, {"LeftLeg", {0, 0, 0}}},
    };
    // One pose serves all samples, so each one meets whatever the samples before it left behind. A
    // new pose per sample would not test reuse.
    Pose p;
    for (const auto& sample : samples) {
        p.limbs.clear();
        for (auto& [limb, euler] : sample) p.Set(limb, euler);
        ASSERT_EQ(p.limbs.size(), sample.size());
        auto entry = p.limbs.begin();
        for (auto& [limb, euler] : sample) {
            EXPECT_EQ(entry->first, limb);
            // A plain float comparison takes +0 and -0 as equal, so only the bitwise check can
            // catch a rotation kept from LeftLeg's earlier +0 when the second sample sets -0.
            EXPECT_TRUE(BitwiseEqual(entry->second.rotation, Quaternion::Euler(euler))) << limb << " at " << euler;
            ++entry;
        }
    }
    // A limb set twice in one sample keeps one entry, with the later pose.
    p.Set("Body", {0, 90, 0});
    // Body is already among the last sample's four limbs, so the size stays 4.
    EXPECT_EQ(p.limbs.size(), samples.back().size());
    EXPECT_TRUE(BitwiseEqual(p.limbs.find("Body")->second.rotation, Quaternion::Euler(0, 90, 0)));
}

TEST(Pose, NamedLimbsArePosedByIndexAndPutBackToRestForEachSample) {
    Pose p;
    p.Set("LeftLeg", {0, 0, 30});
    // Naming limbs replaces what the pose held: LeftLeg is gone and the size is 2, not 3. Each
    // name's place in the list becomes its index.
    p.limbs.Name({"Head", "Torso"});
    ASSERT_EQ(p.limbs.size(), 2u);
    // The second pass starts from what Rest left. It fails if the extra RightHand survived the
    // first pass or if the named limbs lost their places.
    for (size_t sample = 0; sample < 2; ++sample) {
        // Index 1 is Torso. Head, at index 0, is never set and must still appear, at rest.
        p.Set(size_t{1}, {0, 20, 0}, {0, 1, 0});
        p.Set("RightHand", {5, 0, 0});  // a limb not named is added after them
        ASSERT_EQ(p.limbs.size(), 3u);
        auto entry = p.limbs.begin();
        EXPECT_EQ(entry->first, "Head");
        EXPECT_TRUE(BitwiseEqual(entry->second.rotation, Quaternion::identity()));
        EXPECT_EQ((++entry)->first, "Torso");
        EXPECT_TRUE(BitwiseEqual(entry->second.rotation, Quaternion::Euler(0, 20, 0)));
        EXPECT_EQ((++entry)->first, "RightHand");
        // Rest keeps the named limbs but puts them back to identity and zero offset, and drops the
        // limbs added by name.
        p.limbs.Rest();
        ASSERT_EQ(p.limbs.size(), 2u);
        EXPECT_EQ(p.limbs.find("Torso")->second.offset, Vector3{});
    }
    // Clearing forgets the names: resting holds nothing.
    p.limbs.clear();
    p.Set("Torso", {1, 0, 0});
    p.limbs.Rest();
    EXPECT_TRUE(p.limbs.empty());
}

TEST(Animator, PicksTheClipFromTheBoolParameters) {
    Engine engine;
    GameObject& runner = MakeFigure();
    Animator& anim = runner.AddComponent<Animator>();
    anim.SetStates(ProceduralClips::RunnerStates());
    engine.RunFrame(kDt);
    EXPECT_EQ(anim.CurrentStateName(), "Idle");

    // Each step sets only the parameters it lists; the others keep their values. IsRunning
    // therefore stays true from the first step until the sixth, and clearing IsHitting in the
    // fifth falls back to Run.
    struct Step {
        std::vector<std::pair<const char*, bool>> set;
        const char* state;
    };
    // Running stays set while a mini-game plays, so the mini-game must win.
    for (const Step& s : std::vector<Step>{{{{"IsRunning", true}}, "Run"},
                                           {{{"IsSwimming", true}}, "Swim"},
                                           {{{"IsSwimming", false}, {"IsClimbing", true}}, "Climb"},
                                           {{{"IsClimbing", false}, {"IsHitting", true}}, "Hit"},
                                           {{{"IsHitting", false}}, "Run"},
                                           {{{"IsRunning", false}, {"IsWheelRunning", true}}, "WheelRun"},
                                           {{{"IsWheelRunning", false}, {"IsHanging", true}}, "Hang"},
                                           {{{"IsHanging", false}, {"IsDancing", true}}, "Dance"},
                                           {{{"IsDancing", false}, {"IsSad", true}}, "Sad"},
                                           {{{"IsSad", false}}, "Idle"}}) {
        for (auto& [name, value] : s.set) anim.SetBool(name, value);
        engine.RunFrame(kDt);
        EXPECT_EQ(anim.CurrentStateName(), s.state);
        EXPECT_TRUE(anim.IsInTransition());  // cross-fading into it
    }
    // This outlasts the default cross-fade, while the single frame in each step above does not.
    engine.RunFor(0.2f);
    EXPECT_FALSE(anim.IsInTransition());
    // Reading a parameter that was never set gives false.
    EXPECT_FALSE(anim.GetBool("Unknown"));
}

TEST(Animator, PosesNamedLimbsRelativeToTheirRestPose) {
    Engine engine;
    GameObject& runner = MakeFigure();
    Transform* leg = runner.transform().Find("Body/LeftLeg");
    Transform* arm = runner.transform().Find("Body/RightHand");
    Animator& anim = runner.AddComponent<Animator>();
    anim.SetStates(ProceduralClips::RunnerStates());
    anim.SetBool("IsRunning", true);
    engine.RunFrame(kDt);
    anim.SetCrossFadeDuration(0);
    float maxLeg = 0;
    // The leg swings to and fro, so one frame could catch it near rest. The largest angle over 40
    // frames, about 0.67 s, is what counts.
    for (int i = 0; i < 40; ++i) {
        engine.RunFrame(kDt);
        maxLeg = std::max(maxLeg, Quaternion::Angle(leg->LocalRotation(), Quaternion::identity()));
        EXPECT_EQ(leg->LocalPosition(), (Vector3{0, 1, 0}));  // legs swing, they do not move
    }
    EXPECT_GT(maxLeg, 30.0f);

    // Hanging lifts the arms overhead.
    anim.SetBool("IsRunning", false);
    anim.SetBool("IsHanging", true);
    engine.RunFor(0.5f);
    // An arm at rest points down. Turned overhead, that direction points up, and a y above 0.9
    // means within about 26 degrees of vertical.
    Vector3 down = arm->LocalRotation() * Vector3::down();
    EXPECT_GT(down.y, 0.9f);
}

TEST(Animator, FindsALimbRebuiltUnderTheSameNameWithItsOwnRestPose) {
    Engine engine;
    GameObject& runner = MakeFigure();
    Transform& body = *runner.transform().Find("Body");
    Animator& anim = runner.AddComponent<Animator>();
    anim.SetStates(ProceduralClips::RunnerStates());
    anim.SetCrossFadeDuration(0);
    anim.SetBool("IsHanging", true);  // the head held still, the legs dangling
    engine.RunFrame(kDt);
    const Quaternion headPose = body.Find("Head")->LocalRotation();

    GameObject::DestroyImmediate(&body.Find("Head")->gameObject());
    // This frame runs while the figure has no head, so the animator has to notice the loss before
    // a new one appears.
    engine.RunFrame(kDt);
    GameObject& head = GameObject::Create("Head", &body);
    // The new head rests at 2 instead of 1, which tells its own rest position from one remembered
    // for the old head.
    head.transform().SetLocalPosition({0, 2, 0});
    engine.RunFrame(kDt);
    EXPECT_TRUE(head.transform().LocalRotation() == headPose);
    EXPECT_EQ(head.transform().LocalPosition(), (Vector3{0, 2, 0}));
    // The limbs found after it in each update are still posed.
    EXPECT_FALSE(body.Find("LeftLeg")->LocalRotation() == Quaternion::identity());
    EXPECT_FALSE(body.Find("RightLeg")->LocalRotation() == Quaternion::identity());
}

TEST_F(AnimatedFigure, ALimbHeldStillIsNotWrittenAgainButAnOutsideChangeIsPosedOver) {
    auto clip = SwingClip(1.0f);
    clip->sample = [](float u, Pose& p) {
        p.Set("Head", {-10, 0, 0});
        p.Set("RightHand", {360.0f * u, 0, 0}, {0, 0.1f, 0});
    };
    Animator& anim = go.AddComponent<Animator>();
    anim.AddState({"Hold", clip, {}, 0});
    engine.RunFrame(kDt);
    const Quaternion held = head->LocalRotation();
    // The version shows whether a transform was written, which comparing rotations could not:
    // writing the same rotation again would look equal.
    const uint64_t headVersion = head->Version();
    const uint64_t handVersion = hand->Version();
    engine.RunFrame(kDt);
    EXPECT_EQ(head->Version(), headVersion);  // nothing moved
    EXPECT_NE(hand->Version(), handVersion);
    EXPECT_EQ(hand->LocalPosition(), (Vector3{0, 1.1f, 0}));

    // The head's pose is the same in every sample, so comparing it with the previous sample alone
    // would miss this change. The animator must also see that the transform no longer holds what
    // it wrote.
    head->SetLocalRotation(Quaternion::identity());
    hand->SetLocalPosition({});
    engine.RunFrame(kDt);
    EXPECT_TRUE(BitwiseEqual(head->LocalRotation(), held));
    EXPECT_EQ(hand->LocalPosition(), (Vector3{0, 1.1f, 0}));
}

TEST_F(AnimatedFigure, AListedLimbASampleLeavesAloneIsAtRest) {
    auto clip = SwingClip(1.0f);
    // The list gives the indices used in the sample: 0 is Head, 1 is RightHand and 2 is Missing.
    // The figure has no limb called Missing yet, and posing it must do no harm to the others.
    clip->limbs = {"Head", "RightHand", "Missing"};
    clip->sample = [](float u, Pose& p) {
        if (u < 0.5f) p.Set(size_t{0}, {-10, 0, 0}, {0, 0.5f, 0});
        p.Set(size_t{1}, {360.0f * u, 0, 0});
        p.Set(size_t{2}, {45, 0, 0});
    };
    Animator& anim = go.AddComponent<Animator>();
    anim.AddState({"Nod", clip, {}, 0});
    engine.RunFor(0.25f);
    EXPECT_TRUE(head->LocalRotation() == Quaternion::Euler(-10, 0, 0));
    EXPECT_EQ(head->LocalPosition(), (Vector3{0, 1.5f, 0}));
    // The clip is now near 0.75, past the point where the sample sets the head. The head must
    // return to rest and not keep its last pose.
    engine.RunFor(0.5f);
    EXPECT_TRUE(BitwiseEqual(head->LocalRotation(), Quaternion::identity()));
    EXPECT_EQ(head->LocalPosition(), (Vector3{0, 1, 0}));
    // The expected angle uses the animator's own position, so it does not depend on how the frames
    // add up.
    EXPECT_TRUE(hand->LocalRotation() == Quaternion::Euler(360.0f * anim.NormalizedTime(), 0, 0));

    // A listed limb built later is posed from then on.
    GameObject& late = GameObject::Create("Missing", &go.transform());
    engine.RunFrame(kDt);
    EXPECT_TRUE(late.transform().LocalRotation() == Quaternion::Euler(45, 0, 0));
}

TEST_F(AnimatedFigure, ACrossFadeBlendsEachLimbFromOrToItsRestPose) {
    // Nod moves only the head and Wave only the hand. During the fade each limb therefore has a
    // pose on one side and its rest pose on the other.
    auto nod = SwingClip(1.0f);
    nod->sample = [](float, Pose& p) { p.Set("Head", {80, 0, 0}); };
    auto wave = SwingClip(1.0f);
    wave->limbs = {"RightHand"};
    wave->sample = [](float, Pose& p) { p.Set(size_t{0}, {0, 0, 120}); };
    Animator& anim = go.AddComponent<Animator>();
    anim.SetCrossFadeDuration(0.25f);
    anim.SetStates({{"Nod", nod, {}, 0}, {"Wave", wave, {{"Waving", true}}, 1}});
    // Advance moves the animator by an exact time without running engine frames, which keeps the
    // fade fractions below exact.
    anim.Advance(0.1f);
    EXPECT_TRUE(head->LocalRotation() == Quaternion::Euler(80, 0, 0));

    anim.SetBool("Waving", true);
    // 0.1 s of the 0.25 s fade gives the factor 0.4 for both limbs.
    anim.Advance(0.1f);  // 0.4 of the way
    EXPECT_TRUE(head->LocalRotation() == Quaternion::Slerp(Quaternion::Euler(80, 0, 0), Quaternion::identity(), 0.4f));
    EXPECT_TRUE(hand->LocalRotation() == Quaternion::Slerp(Quaternion::identity(), Quaternion::Euler(0, 0, 120), 0.4f));
    // The fade has now had 0.3 s, more than its 0.25 s, so the head must be exactly at rest and
    // the hand fully in Wave's pose.
    anim.Advance(0.2f);
    EXPECT_FALSE(anim.IsInTransition());
    EXPECT_TRUE(BitwiseEqual(head->LocalRotation(), Quaternion::identity()));
    EXPECT_TRUE(hand->LocalRotation() == Quaternion::Euler(0, 0, 120));
}

TEST(Animator, SpeedZeroFreezesPoseTimeAndEvents) {
    Engine engine;
    GameObject& go = MakeFigure();
    auto& listener = go.AddComponent<EventListener>("Blow");
    Animator& anim = go.AddComponent<Animator>();
    anim.AddState({"Swing", SwingClip(1.0f, {{0.5f, "Blow"}}), {}, 0});
    // The clip lasts 1 s and its event sits at 0.5, so stopping at 0.3 leaves the event still
    // ahead.
    engine.RunFor(0.3f);
    Transform* hand = go.transform().Find("Body/RightHand");
    Quaternion frozen = hand->LocalRotation();
    float t = anim.NormalizedTime();

    anim.SetSpeed(0);
    // At normal speed these two seconds would be two whole loops and would raise the event twice.
    engine.RunFor(2.0f);
    EXPECT_EQ(hand->LocalRotation(), frozen);
    EXPECT_FLOAT_EQ(anim.NormalizedTime(), t);
    EXPECT_TRUE(listener.times.empty());

    anim.SetSpeed(2);
    for (int i = 0; i < 9; ++i) engine.RunFrame(kDt);  // 0.3 of the clip at double speed: passes 0.5
    EXPECT_EQ(listener.times.size(), 1u);
    EXPECT_NEAR(anim.NormalizedTime(), t + 0.3f, 1e-3f);
}

TEST(Animator, EventsFireOncePerLoopAtTheirTime) {
    Engine engine;
    GameObject& go = MakeFigure();
    auto& listener = go.AddComponent<EventListener>("Blow");
    Animator& anim = go.AddComponent<Animator>();
    // Event marks are fractions of the clip, not seconds: 0.5 of a 0.5 s clip is reached at 0.25 s
    // and then every 0.5 s. The fourth would come at 1.75 s, after the run of 1.6 s ends.
    anim.AddState({"Swing", SwingClip(0.5f, {{0.0f, "Start"}, {0.5f, "Blow"}}), {}, 0});
    LogCapture log;
    engine.RunFor(1.6f);  // 3.2 loops
    ASSERT_EQ(listener.times.size(), 3u);
    // At 0.25 s, 0.75 s, 1.25 s (frame-accurate).
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(listener.times[i], 0.25 + 0.5 * i, kDt + 1e-4);
    // "Start" has no handler: reported once, not once per loop.
    EXPECT_EQ(log.Count("'Start' has no handler"), 1u);

    // One big step across two loops fires both.
    anim.Advance(1.0f);
    EXPECT_EQ(listener.times.size(), 5u);
}

TEST(Animator, TheHitClipRaisesTheBlowAtItsImpact) {
    Engine engine;
    GameObject& go = MakeFigure();
    auto& listener = go.AddComponent<EventListener>(ProceduralClips::kHitEvent);
    Animator& anim = go.AddComponent<Animator>();
    anim.SetStates(ProceduralClips::RunnerStates());
    anim.SetBool("IsHitting", true);
    float length = ProceduralClips::Hit()->length;
    // Four loops hold four blows. Stopping just short of the end keeps a fifth loop from starting.
    engine.RunFor(length * 4 - 0.01f);
    ASSERT_EQ(listener.times.size(), 4u);
    EXPECT_NEAR(listener.times[0], length * ProceduralClips::kHitImpact, kDt + 1e-4);
    // Blows lie one clip length apart, give or take the frame in which each is noticed.
    EXPECT_NEAR(listener.times[1] - listener.times[0], length, kDt + 1e-4);

    // Leaving the state stops the blows.
    anim.SetBool("IsHitting", false);
    engine.RunFor(2.0f);
    EXPECT_EQ(listener.times.size(), 4u);
}

TEST(Animator, AHandlerThatDestroysTheObjectEndsTheEvents) {
    Engine engine;
    GameObject& go = MakeFigure();
    struct Destroyer : Component {
        bool OnAnimationEvent(const std::string&) override {
            ++count;
            // This destroys the listener and the animator while the animator is still inside
            // Advance. Nothing may use this object's members afterwards, so the count goes up
            // first.
            GameObject::DestroyImmediate(&gameObject());
            return true;
        }
        int count = 0;
    };
    go.AddComponent<Destroyer>();
    // The Ref turns false once the object is destroyed. After Advance it is the one thing that can
    // still be asked, since go and anim refer to destroyed objects.
    Ref<GameObject> ref(&go);
    Animator& anim = go.AddComponent<Animator>();
    anim.AddState({"Swing", SwingClip(0.1f, {{0.5f, "A"}}), {}, 0});
    anim.Advance(1.0f);  // would be ten events
    EXPECT_FALSE(ref);
}
