/*
 * Drives tweens through a manager whose clock the tests move by hand, then compares the animated
 * value, the handle's answers and the order in which callbacks fired. The fixture class keeps one
 * float and one event list, and its helper builds a linear tween on that float which logs its
 * callbacks to that list. Settings are chained onto the returned handle before the first step.
 * Many step sizes are quarters or halves, which binary floats hold exactly. The last test leaves
 * out the fixture so that no manager exists.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "TweenFixture.h"
#include "platform/core/Log.h"
#include "platform/tween/DOVirtual.h"
#include "platform/tween/Tween.h"
#include "platform/tween/ValueShorthands.h"

namespace platform {
namespace {

class TweenTest : public testing::TweenFixture {
protected:
    // A linear tween of `value` that records its callbacks in `events`.
    Tween Watched(float end, float duration) {
        // The ease is fixed to linear so that expected values are plain fractions of the way, and
        // the callbacks append their names, so comparing the whole list checks order as well as
        // count.
        return DOValue(value, end, duration)
            .SetEase(Ease::Linear)
            .OnStart([this] { events.push_back("start"); })
            .OnStepComplete([this] { events.push_back("step"); })
            .OnComplete([this] { events.push_back("complete"); })
            .OnKill([this] { events.push_back("kill"); });
    }
    int Count(const std::string& e) const { return static_cast<int>(std::count(events.begin(), events.end(), e)); }

    float value = 0.0f;
    // Names in firing order, for instance start, step, complete, kill for one full loop.
    std::vector<std::string> events;
};

TEST_F(TweenTest, LinearTweenReachesItsEndCompletesAndIsAutoKilled) {
    Tween t = Watched(10.0f, 1.0f);
    EXPECT_TRUE(t.IsPlaying());
    std::vector<float> seen;
    for (int i = 0; i < 4; ++i) {
        Step(0.25f);
        seen.push_back(value);
    }
    // Quarter seconds of a tween from 0 to 10 give 2.5 per step. These numbers are exact in
    // binary, so plain equality works.
    EXPECT_EQ(seen, (std::vector<float>{2.5f, 5.0f, 7.5f, 10.0f}));
    EXPECT_EQ(events, (std::vector<std::string>{"start", "step", "complete", "kill"}));
    // Finishing and dropping happen inside the fourth update: the handle already reads as killed
    // and the manager holds nothing. The extra step below shows that the dead tween no longer
    // writes.
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(t.State(), TweenState::Killed);
    EXPECT_EQ(manager.Count(), 0);
    Step(0.25f);
    EXPECT_EQ(value, 10.0f);
}

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
    DOValue(value, 10.0f, 1.0f);
    Step(0.5f);
    // OutQuad at half time is 1 - 0.5 * 0.5 = 0.75, so 7.5 of 10, where a linear tween would give
    // 5.
    EXPECT_FLOAT_EQ(value, 7.5f);
}

TEST_F(TweenTest, EveryValueTypeInterpolates) {
    int i = 0;
    Vector3 v;
    Color c = Color::black();
    Quaternion q = Quaternion::identity();
    DOValue(i, 10, 1.0f).SetEase(Ease::Linear);
    DOValue(v, Vector3(2, 4, -6), 1.0f).SetEase(Ease::Linear);
    DOValue(c, Color::white().WithAlpha(0.0f), 1.0f).SetEase(Ease::Linear);
    DOValue(q, Quaternion::Euler(0, 90, 0), 1.0f).SetEase(Ease::Linear);
    Step(0.25f);
    EXPECT_EQ(i, 2);  // 2.5 rounds half to even
    Step(0.5f);
    EXPECT_EQ(i, 8);  // 7.5
    EXPECT_EQ(v, Vector3(1.5f, 3.0f, -4.5f));
    // The clock is at 0.75 now: green climbs from 0 to 1 while alpha falls from 1 to 0, and the
    // rotation has covered 67.5 of 90 degrees.
    EXPECT_FLOAT_EQ(c.g, 0.75f);
    EXPECT_FLOAT_EQ(c.a, 0.25f);
    EXPECT_NEAR(Quaternion::Angle(q, Quaternion::Euler(0, 67.5f, 0)), 0.0f, 0.1f);  // slerp
}

TEST_F(TweenTest, IntegerTweensNearTheLimitsStayInRange) {
    // This starts 647 below the int maximum, where floats are 128 apart and the maximum itself
    // rounds up to 2147483648. Interpolating in float could leave the int range on conversion.
    int up = 2147483000;
    int across = std::numeric_limits<int>::min();
    DOValue(up, std::numeric_limits<int>::max(), 1.0f).SetEase(Ease::Linear);
    // The distance here is 4294967295, which does not fit an int, so end minus start cannot be
    // taken in int arithmetic.
    DOValue(across, std::numeric_limits<int>::max(), 1.0f).SetEase(Ease::Linear);
    for (int frame = 0; frame < 10; ++frame) {
        Step(0.1f);
        EXPECT_GE(up, 2147483000);
    }
    // An eleventh step, so that reaching the end does not hang on how ten additions of 0.1f round.
    Step(0.1f);
    EXPECT_EQ(up, std::numeric_limits<int>::max());
    EXPECT_EQ(across, std::numeric_limits<int>::max());
}

TEST_F(TweenTest, RestartLoopsJumpBackAndReportEachStep) {
    Tween t = Watched(1.0f, 1.0f).SetLoops(3, LoopType::Restart);
    // 1.25 s is one whole loop plus a quarter of the next, which begins again at 0.
    Step(0.25f, 5);
    EXPECT_FLOAT_EQ(value, 0.25f);
    EXPECT_EQ(t.CompletedLoops(), 1);
    EXPECT_EQ(Count("step"), 1);
    // Seven more quarters reach 3 s, the end of the last loop. The value stays at 1 instead of
    // jumping back, and the third step event comes before complete.
    Step(0.25f, 7);
    EXPECT_FLOAT_EQ(value, 1.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"start", "step", "step", "step", "complete", "kill"}));
}

TEST_F(TweenTest, YoyoLoopsPlayTheCurveBackwards) {
    Tween t = DOValue(value, 1.0f, 1.0f).SetLoops(2, LoopType::Yoyo);  // OutQuad
    Step(0.5f);
    EXPECT_FLOAT_EQ(value, 0.75f);
    Step(0.5f);
    EXPECT_FLOAT_EQ(value, 1.0f);
    Step(0.25f);
    // A quarter into the backward loop the ease is read at 1 - 0.25 = 0.75, giving 0.9375.
    // Flipping the eased result instead would give 1 - 0.4375 = 0.5625.
    EXPECT_FLOAT_EQ(value, EvaluateEase(Ease::OutQuad, 0.75f));  // mirrored in time
    Step(0.75f);
    EXPECT_FLOAT_EQ(value, 0.0f);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, InfiniteLoopsNeverCompleteAndKillWithCompleteLeavesThemWhereTheyAre) {
    Tween t = Watched(1.0f, 1.0f).SetLoops(-1, LoopType::Yoyo);
    Step(0.5f, 21);  // 10.5 s: loop 10 plays forward
    EXPECT_FLOAT_EQ(value, 0.5f);
    EXPECT_EQ(t.CompletedLoops(), 10);
    EXPECT_EQ(Count("step"), 10);
    EXPECT_TRUE(t.IsPlaying());
    // With no end the total duration is infinite, so the percentage is the position inside the
    // current loop, 0.5 of 1 s.
    EXPECT_TRUE(std::isinf(t.Duration()));
    EXPECT_FLOAT_EQ(t.ElapsedPercentage(), 0.5f);
    // An endless tween has no end to jump to: Complete changes nothing, and Kill(true) acts as a
    // plain kill without a complete event.
    t.Complete();
    EXPECT_TRUE(t.IsPlaying());
    t.Kill(true);
    EXPECT_FALSE(t.IsActive());
    EXPECT_FLOAT_EQ(value, 0.5f);
    EXPECT_EQ(Count("complete"), 0);
    EXPECT_EQ(Count("kill"), 1);
}

TEST_F(TweenTest, IncrementalLoopsContinueFromThePreviousEnd) {
    DOValue(value, 1.0f, 1.0f).SetEase(Ease::Linear).SetLoops(3, LoopType::Incremental);
    // 1.5 s is the first loop's gain of 1 plus half of the second loop; three loops end at 3.
    Step(0.5f, 3);
    EXPECT_FLOAT_EQ(value, 1.5f);
    Step(0.5f, 3);
    EXPECT_FLOAT_EQ(value, 3.0f);
}

TEST_F(TweenTest, DelayWaitsOnceThenReadsTheStartValueAndCarriesTheRemainder) {
    Tween t = Watched(10.0f, 1.0f).SetDelay(0.5f).SetLoops(2);
    Step(0.25f);
    EXPECT_TRUE(events.empty());
    value = 4.0f;  // changed during the delay: the tween starts from here
    Step(0.5f);    // 0.25 s past the delay
    // Start fires once the delay has run out, not at creation. The 0.25 s left over is used in the
    // same step: 4 + 0.25 * 6 = 5.5.
    EXPECT_EQ(events, std::vector<std::string>{"start"});
    EXPECT_FLOAT_EQ(value, 5.5f);
    Step(0.75f);  // end of loop 1; loop 2 follows at once
    EXPECT_FLOAT_EQ(value, 10.0f);
    // Loop 2 begins from 4, the value read after the delay, and does not wait another 0.5 s, so it
    // is at 5.5 again.
    Step(0.25f);
    EXPECT_FLOAT_EQ(value, 5.5f);
}

TEST_F(TweenTest, RealTimeTweenAdvancesWhileTheTimeScaleIsZero) {
    float game = 0.0f;
    DOValue(value, 1.0f, 1.0f).SetEase(Ease::Linear).SetUpdate(true);
    DOValue(game, 1.0f, 1.0f).SetEase(Ease::Linear);
    // The first argument is scaled time, the second unscaled. These two calls model a paused game
    // in which half a second passes, and SetUpdate(true) picks the second clock.
    manager.Update(0.0f, 0.25f);
    manager.Update(0.0f, 0.25f);
    EXPECT_FLOAT_EQ(value, 0.5f);
    EXPECT_FLOAT_EQ(game, 0.0f);
}

TEST_F(TweenTest, TimeScaleOfATweenMultipliesItsClock) {
    DOValue(value, 1.0f, 1.0f).SetEase(Ease::Linear).SetTimeScale(2.0f);
    Step(0.25f);
    EXPECT_FLOAT_EQ(value, 0.5f);
}

TEST_F(TweenTest, KillWithCompleteJumpsToTheEndAndRunsOnCompleteBeforeOnKill) {
    Tween t = Watched(10.0f, 1.0f);
    Step(0.25f);
    // A forced end runs the same sequence as a natural one, including the step event of the
    // unfinished loop.
    t.Kill(true);
    EXPECT_EQ(value, 10.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"start", "step", "complete", "kill"}));
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, KillWithoutCompleteLeavesTheValueAndSkipsOnComplete) {
    Tween t = Watched(10.0f, 1.0f);
    Step(0.25f);
    t.Kill();
    // This step would have taken the value to 5 had the tween survived.
    Step(0.25f);
    EXPECT_FLOAT_EQ(value, 2.5f);
    EXPECT_EQ(events, (std::vector<std::string>{"start", "kill"}));
}

TEST_F(TweenTest, CompleteBeforeTheFirstUpdateStillStartsFromTheCurrentValue) {
    value = 3.0f;
    int updates = 0;
    Tween t = Watched(10.0f, 1.0f).SetLoops(2).SetDelay(5.0f).OnUpdate([&] { ++updates; });
    t.Complete();
    EXPECT_EQ(value, 10.0f);
    // Both loops report their step, yet OnUpdate runs once, so finishing early is a single jump
    // over the loops. The 5 s delay is skipped too.
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(events, (std::vector<std::string>{"start", "step", "step", "complete", "kill"}));
}

TEST_F(TweenTest, SnappingRoundsWrittenValues) {
    Vector3 v;
    DOValue(value, 10.0f, 1.0f).SetEase(Ease::Linear).SetSnapping();
    DOValue(v, Vector3(10, -10, 1), 1.0f).SetEase(Ease::Linear).SetSnapping();
    Step(0.33f);
    // 3.3 becomes 3. In the vector the components round one by one, -3.3 to -3 and 0.33 to 0.
    EXPECT_EQ(value, 3.0f);
    EXPECT_EQ(v, Vector3(3, -3, 0));
}

TEST_F(TweenTest, RelativeEndIsAnOffsetFromTheStart) {
    value = 5.0f;
    DOValue(value, 10.0f, 1.0f).SetRelative();
    Step(1.0f);
    EXPECT_EQ(value, 15.0f);
}

TEST_F(TweenTest, FromJumpsToTheGivenValueAndTweensBack) {
    value = 2.0f;
    DOValue(value, 10.0f, 1.0f).SetEase(Ease::Linear).From();
    // From swaps the ends during the call, before any step: the value jumps to 10 and the old 2
    // becomes the target, so halfway is 6.
    EXPECT_EQ(value, 10.0f);
    Step(0.5f);
    EXPECT_FLOAT_EQ(value, 6.0f);
    Step(0.5f);
    EXPECT_EQ(value, 2.0f);
}

TEST_F(TweenTest, PauseHoldsAndPlayResumes) {
    Tween t = DOValue(value, 1.0f, 1.0f).SetEase(Ease::Linear);
    Step(0.25f);
    t.Pause();
    EXPECT_EQ(t.State(), TweenState::Paused);
    EXPECT_FALSE(t.IsPlaying());
    EXPECT_TRUE(t.IsActive());
    Step(0.25f, 4);
    EXPECT_FLOAT_EQ(value, 0.25f);
    t.Play();
    Step(0.25f);
    EXPECT_FLOAT_EQ(value, 0.5f);
}

TEST_F(TweenTest, KeptTweenCanRestartAndGoto) {
    Tween t = Watched(1.0f, 1.0f).SetAutoKill(false);
    Step(1.0f);
    EXPECT_TRUE(t.IsComplete());
    EXPECT_TRUE(t.IsActive());
    // Restart rewinds and writes the start value at once, without waiting for a step.
    t.Restart();
    EXPECT_EQ(value, 0.0f);
    Step(0.25f);
    EXPECT_FLOAT_EQ(value, 0.25f);
    EXPECT_EQ(Count("start"), 1);  // OnStart is for the first start only
    t.Goto(0.75f);
    EXPECT_FLOAT_EQ(value, 0.75f);
    EXPECT_EQ(t.State(), TweenState::Paused);
    // Reaching the full second through Goto still counts as finishing, so complete fires a second
    // time; the first came from the opening step.
    t.Goto(1.0f);
    EXPECT_EQ(Count("complete"), 2);
    EXPECT_TRUE(t.IsComplete());
}

TEST_F(TweenTest, RestartFromOnCompleteKeepsItRunning) {
    int completes = 0;
    // Declared before the tween is built, because the callback captures the handle by reference
    // and calls Restart through it.
    Tween t;
    t = DOValue(value, 1.0f, 0.5f).SetEase(Ease::Linear).OnComplete([&] {
        if (++completes < 3) t.Restart();
    });
    // One run takes two steps. Steps 2 and 4 complete it and restart it, which has to win over
    // auto-kill. The third completion does not restart, so the tween dies then.
    Step(0.25f, 4);
    EXPECT_EQ(completes, 2);
    EXPECT_TRUE(t.IsPlaying());
    EXPECT_FLOAT_EQ(value, 0.0f);
    Step(0.25f, 2);
    EXPECT_EQ(completes, 3);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, ProgressQueries) {
    Tween t = DOValue(value, 1.0f, 2.0f).SetLoops(2);
    // 3 s into two loops of 2 s: one loop is done and the second is 1 s in. Passing false asks
    // about the current loop alone, hence 0.5 instead of 0.75.
    Step(1.0f, 3);
    EXPECT_FLOAT_EQ(t.Duration(), 4.0f);
    EXPECT_FLOAT_EQ(t.Duration(false), 2.0f);
    EXPECT_FLOAT_EQ(t.Elapsed(), 3.0f);
    EXPECT_FLOAT_EQ(t.Elapsed(false), 1.0f);
    EXPECT_FLOAT_EQ(t.ElapsedPercentage(), 0.75f);
    EXPECT_FLOAT_EQ(t.ElapsedPercentage(false), 0.5f);
    EXPECT_EQ(t.CompletedLoops(), 1);
}

TEST_F(TweenTest, TweenKilledFromItsOwnCallbackStopsAtOnce) {
    int writes = 0;
    Tween t;
    t = Tween::To<float>([&] { return value; },
                         [&](float v) {
                             value = v;
                             ++writes;
                         },
                         1.0f, 1.0f)
            .SetEase(Ease::Linear)
            .SetLoops(3)
            .OnUpdate([&] {
                // The second step reaches 0.5 and kills from inside the update. Neither the rest
                // of that update nor the four steps after it may write or fire, which leaves two
                // writes and one kill.
                if (value >= 0.5f) t.Kill();
            })
            .OnStepComplete([&] { events.push_back("step"); })
            .OnComplete([&] { events.push_back("complete"); })
            .OnKill([&] { events.push_back("kill"); });
    Step(0.25f, 2);
    Step(0.25f, 4);
    EXPECT_EQ(writes, 2);
    EXPECT_FLOAT_EQ(value, 0.5f);
    EXPECT_EQ(events, std::vector<std::string>{"kill"});
}

TEST_F(TweenTest, CompleteFromItsOwnUpdateRunsTheEndOnce) {
    Tween t;
    // Complete() can fire OnUpdate itself, so the callback may call it again while the end is
    // already running. The list below shows one complete and one kill all the same.
    t = Watched(1.0f, 1.0f).SetLoops(2).OnUpdate([&] { t.Complete(); });
    Step(0.25f);
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"start", "step", "step", "complete", "kill"}));
}

TEST_F(TweenTest, ExpiredLifeTokenKillsSilentlyBeforeTheSetter) {
    auto owner = std::make_shared<int>(0);
    int writes = 0;
    Tween t = Tween::To<float>([&] { return value; }, [&](float) { ++writes; }, 1.0f, 1.0f)
                  .SetLink(owner)
                  .OnComplete([&] { events.push_back("complete"); })
                  .OnKill([&] { events.push_back("kill"); });
    Step(0.25f);
    EXPECT_EQ(writes, 1);
    // Drops the sole owning reference, so the link must hold the token weakly. The next step
    // removes the tween before touching the setter and fires neither complete nor kill, and the
    // later Kill(true) finds nothing to finish.
    owner.reset();
    Step(0.25f);
    t.Kill(true);
    EXPECT_EQ(writes, 1);
    EXPECT_FALSE(t.IsActive());
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(manager.Count(), 0);
}

TEST_F(TweenTest, TokenExpiringInAnEarlierCallbackOfTheSameUpdateStopsTheWrite) {
    auto owner = std::make_shared<int>(0);
    int writes = 0;
    // OnStart runs ahead of the first write. A token check made just at the top of the update
    // would be too late here, so zero writes shows it is checked again after the callback.
    Tween::To<float>([&] { return value; }, [&](float) { ++writes; }, 1.0f, 1.0f).SetLink(owner).OnStart([&] {
        owner.reset();
    });
    Step(0.25f);
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(manager.Count(), 0);
}

TEST_F(TweenTest, DeadAndEmptyHandlesAreHarmless) {
    Tween empty;
    EXPECT_EQ(empty.State(), TweenState::Killed);
    // An empty handle accepts the whole chain, so callers need no check before adding settings.
    empty.SetEase(Ease::InBack).SetLoops(3).OnComplete([] {}).Kill(true);
    empty.Restart();
    EXPECT_EQ(empty.Duration(), 0.0f);

    Tween t = DOValue(value, 1.0f, 1.0f);
    // Copies refer to one tween, so killing through one leaves the other dead too, and they still
    // compare equal afterwards.
    Tween copy = t;
    t.Kill();
    Step(0.25f);  // the manager drops it
    copy.Complete();
    copy.Goto(0.5f);
    copy.SetDelay(1.0f).Play();
    EXPECT_FALSE(copy.IsActive());
    EXPECT_EQ(value, 0.0f);
    EXPECT_TRUE(copy == t);
}

TEST_F(TweenTest, VirtualTweensHandOutTheirValue) {
    std::vector<int> counted;
    DOVirtual::Int(0, 4, 1.0f, [&](int v) { counted.push_back(v); }).SetEase(Ease::Linear);
    float scale = 1.0f;
    DOVirtual::Float(1.0f, 0.5f, 1.0f, [&](float v) { scale = v; }).SetEase(Ease::Linear).SetUpdate(true);
    // Four updates give 1 s of scaled and 0.5 s of unscaled time. The int counter follows the
    // first and finishes at 4; the float follows the second and stops halfway, at 0.75.
    for (int i = 0; i < 4; ++i) manager.Update(0.25f, 0.125f);
    EXPECT_EQ(counted, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_FLOAT_EQ(scale, 0.75f);
}

// A plain TEST without the fixture, so no manager has been set up.
TEST(TweenWithoutManager, CreationLogsAnErrorAndGivesAnEmptyHandle) {
    // Opened before the tween is made, since the error is logged during creation.
    LogCapture log;
    float v = 0;
    Tween t = DOValue(v, 1.0f, 1.0f);
    EXPECT_FALSE(t.IsActive());
    EXPECT_TRUE(log.Contains(LogChannel::Error, "no TweenManager"));
}

}  // namespace
}  // namespace platform
