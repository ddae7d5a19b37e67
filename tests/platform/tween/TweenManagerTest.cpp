/*
 * Exercises the manager that updates tweens: lookup and killing by target, the order of work
 * inside one update, and callbacks that change tweens while the update is running. Fixture members
 * serve both as animated values and, through their addresses, as the targets for lookup. Most
 * checks pick a step that leaves a tween partway, so a skipped or doubled update shows in the
 * value. The last test owns its manager, in order to destroy it while a handle is still held.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "TweenFixture.h"
#include "platform/core/Log.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/Tweens.h"
#include "platform/tween/ValueShorthands.h"

namespace platform {
namespace {

class TweenManagerTest : public testing::TweenFixture {
protected:
    float a = 0, b = 0, c = 0;
    std::vector<std::string> events;
};

TEST_F(TweenManagerTest, KillByTargetKillsOnlyThatTargetsTweens) {
    DOValue(a, 1.0f, 1.0f).OnKill([&] { events.push_back("a1"); });
    // A tween made from a getter and a setter knows no address, so the target is set by hand.
    // DOValue registers its variable itself, which is why the kill below counts two.
    Tween::To([&] { return a; }, [&](float v) { a = v; }, 2.0f, 1.0f).SetTarget(&a);
    DOValue(b, 1.0f, 1.0f).SetEase(Ease::Linear);
    EXPECT_TRUE(Tweens::IsTweening(&a));
    EXPECT_EQ(Tweens::Kill(&a), 2);
    EXPECT_FALSE(Tweens::IsTweening(&a));
    EXPECT_TRUE(Tweens::IsTweening(&b));
    EXPECT_EQ(events, std::vector<std::string>{"a1"});
    // A plain kill leaves the value where it was: a stays at 0 while b goes on.
    Step(0.5f);
    EXPECT_EQ(a, 0.0f);
    EXPECT_FLOAT_EQ(b, 0.5f);
    EXPECT_EQ(Tweens::Kill(&a), 0);
}

TEST_F(TweenManagerTest, KillByTargetWithCompleteRunsOnCompleteAndLeavesEndValues) {
    DOValue(a, 3.0f, 1.0f).OnComplete([&] { events.push_back("complete"); });
    Step(0.25f);
    // Only a quarter of the tween has played; completing it writes the end value at once, without
    // another update.
    EXPECT_EQ(Tweens::Kill(&a, true), 1);
    EXPECT_EQ(a, 3.0f);
    EXPECT_EQ(events, std::vector<std::string>{"complete"});
}

TEST_F(TweenManagerTest, IsTweeningCountsPausedAndKeptTweensUnlessPlayingIsAsked) {
    Tween t = DOValue(a, 1.0f, 1.0f);
    t.Pause();
    EXPECT_TRUE(Tweens::IsTweening(&a));
    EXPECT_FALSE(Tweens::IsTweening(&a, true));
    EXPECT_FALSE(Tweens::IsTweening(nullptr));
    t.Play();
    // With auto-kill off the finished tween stays in the manager, so its target still counts as
    // tweening after completion.
    Tween kept = DOValue(b, 1.0f, 1.0f).SetAutoKill(false);
    Step(1.0f);
    EXPECT_TRUE(kept.IsComplete());
    EXPECT_TRUE(Tweens::IsTweening(&b));
    EXPECT_FALSE(Tweens::IsTweening(&a));  // auto-killed
}

TEST_F(TweenManagerTest, TweensCreatedDuringAnUpdateStartInTheNextUpdate) {
    Tween first =
        DOValue(a, 1.0f, 0.5f).SetEase(Ease::Linear).OnComplete([&] { DOValue(b, 1.0f, 0.5f).SetEase(Ease::Linear); });
    Step(0.5f);
    EXPECT_EQ(a, 1.0f);
    // The new tween is registered straight away but gets no share of the update that created it.
    // The next 0.25 s of its 0.5 s then give 0.5.
    EXPECT_EQ(b, 0.0f);
    EXPECT_TRUE(Tweens::IsTweening(&b));
    Step(0.25f);
    EXPECT_FLOAT_EQ(b, 0.5f);
}

TEST_F(TweenManagerTest, CallbackKillingItsOwnTargetAndCreatingAReplacementIsSafe) {
    // The pattern "kill the target's tweens, then start a new one" run from inside a callback.
    DOValue(a, 1.0f, 1.0f).SetEase(Ease::Linear).SetLoops(-1).OnUpdate([&] {
        // The events check makes this happen once. The callback goes on using its captures after
        // killing its own tween, so the stored callable has to last until it returns.
        if (a >= 0.5f && events.empty()) {
            events.push_back("replace");
            Tweens::Kill(&a);
            DOValue(a, -1.0f, 1.0f).SetEase(Ease::Linear);
        }
    });
    Tween other = DOValue(c, 1.0f, 2.0f).SetEase(Ease::Linear);
    Step(0.25f, 2);
    EXPECT_FLOAT_EQ(a, 0.5f);
    EXPECT_FLOAT_EQ(c, 0.25f);  // tweens after it in the same update still ran
    Step(0.5f);
    // The replacement ran from 0.5 towards -1: 0.5 - 1.5 * 0.5 = -0.25. If the endless loop were
    // still alive, it would be writing a as well.
    EXPECT_FLOAT_EQ(a, -0.25f);
    EXPECT_EQ(manager.Count(), 2);
}

TEST_F(TweenManagerTest, CallbackMidLoopControlsTweensLaterInTheSameUpdate) {
    float d = 0;
    // The handles are declared before the callback that captures them and filled afterwards, so
    // those tweens are created later and come after a's in the update.
    Tween later[3];
    // The second update moves within the loop; its callback reaches the tweens after it.
    DOValue(a, 1.0f, 1.0f).SetEase(Ease::Linear).OnUpdate([&] {
        // Steps of 0.25 add up exactly, so the comparison holds on the second update and on no
        // other.
        if (a != 0.5f) return;
        later[0].Pause();
        later[1].Kill();
        later[2].Complete();
    });
    later[0] = DOValue(b, 1.0f, 1.0f).SetEase(Ease::Linear);
    later[1] = DOValue(c, 1.0f, 1.0f).SetEase(Ease::Linear).OnKill([&] { events.push_back("kill"); });
    later[2] = DOValue(d, 1.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { events.push_back("complete"); });
    Step(0.25f, 2);
    EXPECT_FLOAT_EQ(b, 0.25f);  // paused before its move
    EXPECT_FLOAT_EQ(c, 0.25f);  // killed before its move
    EXPECT_EQ(d, 1.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"kill", "complete"}));
    EXPECT_TRUE(later[0].IsActive());
    EXPECT_FALSE(later[1].IsActive());
    EXPECT_FALSE(later[2].IsActive());
    later[0].Play();
    Step(0.25f);
    EXPECT_FLOAT_EQ(b, 0.5f);
    // Only a's tween, now at 0.75, and the resumed one remain.
    EXPECT_EQ(manager.Count(), 2);
}

TEST_F(TweenManagerTest, TweenControllingItselfMidLoopStopsWhereItShould) {
    // Each acts from its own OnUpdate once it is halfway, on a move within its loop.
    struct Case {
        const char* what;
        std::function<void(Tween&)> act;
        // The act happens on the second of four updates. After the goto, 0.1 + 2 * 0.25 gives 0.6.
        float after;  // the value two updates later
        bool active;
    };
    const Case cases[] = {
        {"pause", [](Tween& t) { t.Pause(); }, 0.5f, true},
        {"kill", [](Tween& t) { t.Kill(); }, 0.5f, false},
        {"complete", [](Tween& t) { t.Complete(); }, 1.0f, false},
        {"goto", [](Tween& t) { t.Goto(0.1f, true); }, 0.6f, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        a = 0;
        int completes = 0;
        bool acted = false;
        Tween t;
        t = DOValue(a, 1.0f, 1.0f)
                .SetEase(Ease::Linear)
                .OnUpdate([&] {
                    // exchange sets the flag before the act runs, so it happens once. Without it
                    // the goto case would jump back again on reaching 0.6.
                    if (a >= 0.5f && !std::exchange(acted, true)) k.act(t);
                })
                .OnComplete([&] { ++completes; });
        Step(0.25f, 4);
        EXPECT_FLOAT_EQ(a, k.after);
        EXPECT_EQ(t.IsActive(), k.active);
        EXPECT_EQ(completes, k.after == 1.0f ? 1 : 0);
        // The paused and the goto tweens are still active here and could write a during the next
        // case.
        Tweens::KillAll();
    }
}

TEST_F(TweenManagerTest, SettersOfEveryShapeAreWritten) {
    // What a setter writes to is looked up ahead from its stored callable: a capture, a heap
    // block, a function or nothing at all.
    static float viaFunction = 0;
    // A static keeps its value if the test is repeated in one process, so it is reset by hand. It
    // has to be static for the setter below to capture nothing and convert to a plain function
    // pointer.
    viaFunction = 0;
    // 64 bytes of captured data make the closure too big for the inline storage of common
    // std::function implementations, which forces the heap block.
    std::array<float, 16> ballast{};
    Tween::To<float>([&] { return a; }, [&a = a, ballast](float v) { a = v + ballast[0]; }, 1.0f, 1.0f)
        .SetEase(Ease::Linear);
    Tween::To<float>([] { return viaFunction; }, +[](float v) { viaFunction = v; }, 1.0f, 1.0f).SetEase(Ease::Linear);
    // A tween without a setter must still advance and count as playing; it just writes nowhere.
    Tween empty = Tween::To<float>([&] { return b; }, nullptr, 1.0f, 1.0f).SetEase(Ease::Linear);
    Step(0.25f, 2);
    EXPECT_FLOAT_EQ(a, 0.5f);
    EXPECT_FLOAT_EQ(viaFunction, 0.5f);
    EXPECT_EQ(b, 0.0f);
    EXPECT_TRUE(empty.IsPlaying());
}

TEST_F(TweenManagerTest, KillAllCanCompleteEverything) {
    DOValue(a, 1.0f, 1.0f);
    Sequence::Create().Append(DOValue(b, 2.0f, 1.0f));
    // The sequence counts as one and its nested tween is not counted apart, so both the count and
    // KillAll give 2.
    EXPECT_EQ(manager.Count(), 2);
    EXPECT_EQ(Tweens::KillAll(true), 2);
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 2.0f);
    EXPECT_EQ(manager.Count(), 0);
}

TEST_F(TweenManagerTest, UpdateFromInsideACallbackIsRefused) {
    LogCapture log;
    DOValue(a, 1.0f, 1.0f).SetEase(Ease::Linear).OnUpdate([&] { manager.Update(1.0f, 1.0f); });
    Step(0.25f);
    // Had the inner call of 1 s gone through, a would have reached 1. It is refused, so only the
    // outer 0.25 counts.
    EXPECT_FLOAT_EQ(a, 0.25f);
    EXPECT_TRUE(log.Contains(LogChannel::Error, "inside a tween callback"));
}

// Uses no fixture, because the manager has to die inside the test while the handle t lives on.
// Destruction clears the current manager and makes the handle inactive, and a later Kill(true) on
// it neither completes anything nor calls OnKill.
TEST(TweenManagerLifetime, DestroyingTheManagerDropsTweensWithoutCallbacks) {
    int kills = 0;
    float v = 0;
    Tween t;
    {
        TweenManager m;
        TweenManager::SetCurrent(&m);
        t = DOValue(v, 1.0f, 1.0f).OnKill([&] { ++kills; });
        m.Update(0.25f, 0.25f);
    }
    EXPECT_EQ(TweenManager::Current(), nullptr);
    EXPECT_FALSE(t.IsActive());
    t.Kill(true);
    EXPECT_EQ(kills, 0);
}

}  // namespace
}  // namespace platform
