/*
 * Plays sequences of tweens, intervals and callbacks with fixed frame steps and checks both the
 * values and the order of events. The fixture keeps its own clock, and its helpers log each event
 * with the time of the frame in which it fired, so one list comparison covers order and timing
 * together. The tests go from plain timelines through loops, yoyo and nesting to killing, refused
 * calls and expired links.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TweenFixture.h"
#include "platform/core/Log.h"
#include "platform/tween/DOVirtual.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/Tweens.h"
#include "platform/tween/ValueShorthands.h"

namespace platform {
namespace {

class SequenceTest : public testing::TweenFixture {
protected:
    // Builds a tween with a linear ease, so expected values are plain fractions, and logs its
    // start and completion. The callbacks hold name by value because they run after this call has
    // returned.
    Tween Linear(float& v, float end, float duration, const std::string& name) {
        return DOValue(v, end, duration)
            .SetEase(Ease::Linear)
            .OnStart([this, name] { Mark(name + ".start"); })
            .OnComplete([this, name] { Mark(name + ".complete"); });
    }
    std::function<void()> Marker(const std::string& name) {
        return [this, name] { Mark(name); };
    }
    void Mark(const std::string& name) { events.push_back(name + "@" + std::to_string(now)); }
    // The clock moves before the update, so a callback is stamped with the time at the end of its
    // frame, not with its exact place inside it.
    void Run(float dt, int frames) {
        for (int i = 0; i < frames; ++i) {
            now += dt;
            Step(dt);
        }
    }

    float x = 0, y = 0, z = 0;
    float now = 0;
    std::vector<std::string> events;
};

TEST_F(SequenceTest, AppendJoinInsertIntervalAndCallbacksRunAtTheirTimes) {
    Sequence s = Sequence::Create()
                     .Append(Linear(x, 1.0f, 1.0f, "x"))          // 0 - 1
                     .Join(Linear(y, 1.0f, 0.5f, "y"))            // 0 - 0.5
                     .AppendInterval(0.5f)                        // 1 - 1.5
                     .AppendCallback(Marker("callback"))          // 1.5
                     .Insert(0.25f, Linear(z, 1.0f, 0.25f, "z"))  // 0.25 - 0.5
                     .Append(Linear(x, 3.0f, 1.0f, "x2"))         // 1.5 - 2.5, from wherever x is then
                     .OnComplete(Marker("sequence.complete"));
    // The two appended tweens and the interval give 1 + 0.5 + 1 = 2.5. Join and Insert lie within
    // that span and add nothing.
    EXPECT_FLOAT_EQ(s.Duration(), 2.5f);
    Run(0.25f, 1);
    EXPECT_FLOAT_EQ(x, 0.25f);
    EXPECT_FLOAT_EQ(y, 0.5f);
    // z's slot begins exactly at 0.25, so it has started, as the log shows, but has not moved.
    EXPECT_FLOAT_EQ(z, 0.0f);
    Run(0.25f, 1);
    EXPECT_FLOAT_EQ(y, 1.0f);
    EXPECT_FLOAT_EQ(z, 1.0f);
    // Six frames lead to 2.0, halfway through x2, which took its start value of 1 on being reached
    // at 1.5.
    Run(0.25f, 6);
    EXPECT_FLOAT_EQ(x, 1.0f + 2.0f * 0.5f);
    Run(0.25f, 2);
    EXPECT_FLOAT_EQ(x, 3.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"x.start@0.250000", "y.start@0.250000", "z.start@0.250000",
                                                "y.complete@0.500000", "z.complete@0.500000", "x.complete@1.000000",
                                                "callback@1.500000", "x2.start@1.500000", "x2.complete@2.500000",
                                                "sequence.complete@2.500000"}));
    EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, LoopsRewindTheTimelineAndReportEachStep) {
    int steps = 0;
    Sequence::Create()
        .AppendCallback(Marker("begin"))
        .Append(Linear(x, 1.0f, 1.0f, "x"))
        .AppendCallback(Marker("end"))
        .SetLoops(3)
        .OnStepComplete([&] { ++steps; });
    // 1.25 s is a quarter into the second pass, so x has gone back to 0 and risen to 0.25 again.
    Run(0.25f, 5);
    EXPECT_FLOAT_EQ(x, 0.25f);
    EXPECT_EQ(steps, 1);
    Run(0.25f, 7);
    EXPECT_FLOAT_EQ(x, 1.0f);
    EXPECT_EQ(steps, 3);
    // x.start appears once while x.complete comes in every pass. The "begin" of a new pass fires
    // in the first frame that moves into it, at 1.25, not at the 1.0 boundary.
    EXPECT_EQ(events, (std::vector<std::string>{"begin@0.250000", "x.start@0.250000", "x.complete@1.000000",
                                                "end@1.000000", "begin@1.250000", "x.complete@2.000000", "end@2.000000",
                                                "begin@2.250000", "x.complete@3.000000", "end@3.000000"}));
}

TEST_F(SequenceTest, YoyoSequencePassesEachCallbackOncePerPass) {
    Sequence::Create()
        .Append(Linear(x, 1.0f, 1.0f, "x"))
        .AppendCallback(Marker("turn"))
        .InsertCallback(0.5f, Marker("middle"))
        .SetLoops(2, LoopType::Yoyo);
    // The second pass runs backwards: 0.25 s after the turn x is down to 0.75.
    Run(0.25f, 5);
    EXPECT_FLOAT_EQ(x, 0.75f);
    Run(0.25f, 3);
    EXPECT_FLOAT_EQ(x, 0.0f);
    // "middle" is crossed once in each direction, at 0.5 and 1.5. "turn" sits on the turning point
    // and fires once, and the way back logs no second completion for x.
    EXPECT_EQ(events, (std::vector<std::string>{"x.start@0.250000", "middle@0.500000", "x.complete@1.000000",
                                                "turn@1.000000", "middle@1.500000"}));
}

TEST_F(SequenceTest, CountdownPulseTicksOncePerSecond) {
    // A pulse of two yoyo halves, repeated four times, ticking at the end of each pulse.
    float scale = 1.0f;
    std::vector<float> tickTimes;
    Sequence::Create()
        .Append(DOValue(scale, 1.4f, 0.5f).SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo))
        .SetLoops(4)
        .OnStepComplete([&] { tickTimes.push_back(now); });
    // A half lasts 0.5 s, so 0.25 s gives 1 + 0.4 * 0.5 = 1.2. One pulse takes 1 s because the
    // nested loops count towards the sequence's length.
    Run(0.125f, 2);
    EXPECT_FLOAT_EQ(scale, 1.2f);
    Run(0.125f, 2);
    EXPECT_FLOAT_EQ(scale, 1.4f);
    Run(0.125f, 4);
    EXPECT_FLOAT_EQ(scale, 1.0f);
    Run(0.125f, 2);
    EXPECT_FLOAT_EQ(scale, 1.2f);
    // Brings the total to 32 frames of 0.125 s, exactly the four pulses, after which the finished
    // sequence has left the manager.
    Run(0.125f, 22);
    EXPECT_EQ(tickTimes, (std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f}));
    EXPECT_FLOAT_EQ(scale, 1.0f);
    EXPECT_EQ(manager.Count(), 0);
}

TEST_F(SequenceTest, InstantNestedTweenReplaysInEveryLoop) {
    Sequence::Create().Append(Linear(x, 5.0f, 0.0f, "set")).Append(Linear(y, 1.0f, 1.0f, "y")).SetLoops(2);
    Run(0.5f, 1);
    EXPECT_EQ(x, 5.0f);
    x = 0.0f;  // the second loop rewinds to the recorded start (0) and sets 5 again
    // The first of these frames ends pass one at 1.0; the second enters pass two at 1.5, where the
    // zero-length tween is applied again.
    Run(0.5f, 2);
    EXPECT_EQ(x, 5.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"set.start@0.500000", "set.complete@0.500000", "y.start@0.500000",
                                                "y.complete@1.000000", "set.complete@1.500000"}));
}

TEST_F(SequenceTest, ConsecutiveTweensOfOneValueChainFromEachOthersEnd) {
    Sequence::Create().Append(Linear(x, 1.0f, 1.0f, "a")).Append(Linear(x, 5.0f, 1.0f, "b")).SetLoops(2);
    // 1.5 s is halfway through b, which goes from a's end of 1 to 5: 1 + 4 * 0.5 = 3.
    Run(0.5f, 3);
    EXPECT_FLOAT_EQ(x, 3.0f);
    Run(0.5f, 2);  // second loop: rewound to the first tween's start
    // Had x been rewound only to b's start of 1, this would read 1 rather than 0.5.
    EXPECT_FLOAT_EQ(x, 0.5f);
    Run(0.5f, 3);
    EXPECT_FLOAT_EQ(x, 5.0f);
}

TEST_F(SequenceTest, PrependIntervalAndNestedDelaysShiftTheTimeline) {
    // The prepended interval pushes back what is already there, and the tween's own delay comes on
    // top: x moves from 1.0 to 2.0, and "done" follows at 2.0.
    Sequence::Create()
        .Append(Linear(x, 1.0f, 1.0f, "x").SetDelay(0.5f))
        .PrependInterval(0.5f)
        .AppendCallback(Marker("done"));
    Run(0.5f, 1);
    EXPECT_TRUE(events.empty());
    Run(0.5f, 1);
    EXPECT_EQ(x, 0.0f);
    Run(0.5f, 1);
    EXPECT_FLOAT_EQ(x, 0.5f);
    Run(0.5f, 1);
    EXPECT_EQ(events, (std::vector<std::string>{"x.start@1.000000", "x.complete@2.000000", "done@2.000000"}));
}

TEST_F(SequenceTest, SequenceKilledFromItsOwnCallbackStopsThere) {
    // Declared ahead of the chain because the callback captures it by reference. It is assigned
    // before the first update, so the callback finds the real handle.
    Sequence s;
    int kills = 0;
    s = Sequence::Create()
            .Append(Linear(x, 1.0f, 1.0f, "x"))
            .AppendCallback([&] { s.Kill(); })
            .AppendCallback(Marker("after"))
            .Append(Linear(y, 1.0f, 1.0f, "y"))
            .OnKill([&] { ++kills; });
    // Two seconds would be enough to finish y too. "after" shares its time with the killing
    // callback, and must still be dropped.
    Run(0.5f, 4);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 0.0f);
    EXPECT_EQ(kills, 1);
    EXPECT_EQ(events, (std::vector<std::string>{"x.start@0.500000", "x.complete@1.000000"}));
    EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, KillWithCompletePlaysEverythingLeftInOrder) {
    Sequence s = Sequence::Create()
                     .Append(Linear(x, 1.0f, 1.0f, "x"))
                     .AppendCallback(Marker("middle"))
                     .Append(Linear(y, 1.0f, 1.0f, "y"))
                     .OnComplete(Marker("sequence.complete"));
    Run(0.5f, 1);
    // What is left runs inside this one call, so every later event carries the stamp 0.5. y starts
    // and completes although no frame ever reached it.
    s.Kill(true);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 1.0f);
    EXPECT_EQ(events,
              (std::vector<std::string>{"x.start@0.500000", "x.complete@0.500000", "middle@0.500000",
                                        "y.start@0.500000", "y.complete@0.500000", "sequence.complete@0.500000"}));
}

TEST_F(SequenceTest, NestedSequencesPlayInsideTheirSlot) {
    // inner is 1 s long and fills 0.5 to 1.5 of the outer timeline; after its own interval, y
    // moves from 1.0 to 1.5.
    Sequence inner = Sequence::Create().AppendInterval(0.5f).Append(Linear(y, 1.0f, 0.5f, "y"));
    Sequence::Create().Append(Linear(x, 1.0f, 0.5f, "x")).Append(inner).AppendCallback(Marker("done"));
    EXPECT_TRUE(inner.IsNested());
    Run(0.5f, 2);
    EXPECT_EQ(y, 0.0f);
    Run(0.25f, 1);
    EXPECT_FLOAT_EQ(y, 0.5f);
    Run(0.25f, 1);
    EXPECT_EQ(events.back(), "done@1.500000");
}

TEST_F(SequenceTest, MisuseIsRefusedWithALogLine) {
    LogCapture log;
    Tween started = DOValue(x, 1.0f, 1.0f);
    // One update is enough to start the tween, and from then on it can no longer be put into a
    // sequence; it stays a tween of its own.
    Step(0.25f);
    Sequence s = Sequence::Create().Append(started);
    EXPECT_TRUE(log.Contains(LogChannel::Error, "already started"));
    EXPECT_FALSE(started.IsNested());

    Tween nested = DOValue(y, 1.0f, 1.0f);
    s.Append(nested);
    s.Append(s);
    EXPECT_TRUE(log.Contains(LogChannel::Error, "cannot contain itself"));
    nested.Kill();  // the sequence controls it
    EXPECT_TRUE(nested.IsActive());
    EXPECT_TRUE(log.Contains(LogChannel::Warning, "nested in a sequence"));

    // Starts the sequence. The interval added next is refused, so the duration stays at nested's 1
    // s instead of growing to 2.
    Step(0.25f);
    s.AppendInterval(1.0f);
    EXPECT_FLOAT_EQ(s.Duration(), 1.0f);
    EXPECT_FALSE(Tweens::IsTweening(&y));  // only top-level tweens answer for their target
}

TEST_F(SequenceTest, NestedTweenWhoseTokenExpiredIsSkipped) {
    auto owner = std::make_shared<int>(0);
    int writes = 0;
    Sequence::Create()
        .Append(Tween::To<float>([] { return 0.0f; }, [&](float) { ++writes; }, 1.0f, 1.0f).SetLink(owner))
        .Join(Linear(x, 1.0f, 1.0f, "x"));
    Run(0.25f, 1);
    // Dropping the last owner expires the link after a single write. The joined x shares the slot
    // and still runs to its end.
    owner.reset();
    Run(0.25f, 4);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(x, 1.0f);
}

TEST_F(SequenceTest, DelayedCallRunsInRealTime) {
    int calls = 0;
    DOVirtual::DelayedCall(0.5f, [&] { ++calls; });
    // The first argument is the scaled clock, the second the real one. With the scaled clock
    // stopped, the call still comes due after 0.25 + 0.25 s.
    manager.Update(0.0f, 0.25f);
    EXPECT_EQ(calls, 0);
    manager.Update(0.0f, 0.25f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(manager.Count(), 0);
}

}  // namespace
}  // namespace platform
