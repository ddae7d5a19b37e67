/*
 * Checks the controller that runs coroutines under string keys, together with its worker object
 * and the extension helpers. The routines append their steps to `log`; tests advance the engine by
 * fixed frames and compare that list, the order of callbacks and the error lines. Frame counts
 * matter because a wrapped routine takes its first step in the frame after the start call. The
 * registry is reached through static calls and not through an engine, so the last test checks that
 * keys do not carry over from one engine to the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KitLogFixture.h"
#include "kit/runtime/coroutines/CoroutineController.h"
#include "kit/runtime/coroutines/CoroutineWorker.h"
#include "kit/runtime/coroutines/EnumeratorExtensions.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

using namespace ZephyrCoroutine;
using platform::Engine;
using platform::LogChannel;
using platform::Routine;
using platform::Time;

namespace {

// Tests compare whole error lines, so this text must match the controller's message character for
// character.
const std::string kAlready =
    "Coroutine ALREADY exists! Key: {0}\nHint: You can override it or if you want multiple instances then give this "
    "coroutine a key!";

std::string Already(const std::string& key) {
    std::string text = kAlready;
    // The placeholder is three characters long, so exactly that is replaced: Already("k") contains
    // "Key: k".
    return text.replace(text.find("{0}"), 3, key);
}

// The routines are static members of a named class because generated keys join the class name and
// the function name, as in "RoutinesCounting".
struct Routines {
    // Counts each step it runs; ends after `steps` frames.
    static Routine Counting(std::vector<std::string>* log, std::string name, int steps) {
        // `name` is taken by value, so the coroutine keeps its own copy across yields. `log` is a
        // plain pointer, and its target must outlive the routine.
        for (int i = 0; i < steps; ++i) {
            log->push_back(name + std::to_string(i));
            // The last step yields as well, so a routine with two steps ends on its third resume
            // and holds its key until then.
            co_yield nullptr;
        }
    }
    static Routine WaitThenMark(std::vector<std::string>* log, float seconds, bool realtime) {
        log->push_back("start");
        if (realtime)
            co_yield platform::WaitSecondsRealtime{seconds};
        else
            co_yield platform::WaitSeconds{seconds};
        log->push_back("end");
    }
    static Routine Outer(std::vector<std::string>* log) {
        log->push_back("outer");
        // Yielding a routine runs it to its end before Outer goes on, so "outer end" comes after
        // "end".
        co_yield WaitThenMark(log, 0.5f, true);
        log->push_back("outer end");
    }
};

struct CoroutineControllerTest : KitLogFixture {
    Engine engine;
    // Steps written by the routines; the inherited `logs` holds the captured platform log lines.
    std::vector<std::string> log;

    std::vector<std::string> Errors() const { return logs.Texts(LogChannel::Error); }
};

}  // namespace

TEST_F(CoroutineControllerTest, GeneratedKeyIsDeclaringClassAndRoutineName) {
    EXPECT_EQ(CoroutineController::GenerateKey(Routines::Counting(&log, "a", 1)), "RoutinesCounting");
    EXPECT_EQ(CoroutineController::GenerateKey(Routine()), "");
    // A lambda has no declaring class to name, so its key is empty, the same as for an absent
    // routine.
    auto lambda = []() -> Routine { co_return; };
    EXPECT_EQ(CoroutineController::GenerateKey(lambda()), "");
    EXPECT_FALSE(CoroutineController::IsCoroutineRunning(Routine()));
    // A routine without a declaring class is registered under the empty key, which is also what
    // an absent routine asks for.
    auto waiting = []() -> Routine { co_yield platform::WaitSecondsRealtime{1.0f}; };
    CoroutineController::StartCoroutine(waiting());
    EXPECT_TRUE(CoroutineController::IsCoroutineRunning(Routine()));
    // Running 1.1 s passes the 1 s wait, after which the empty key is freed like any other.
    engine.RunFor(1.1f, 0.05f);
    EXPECT_FALSE(CoroutineController::Coroutines().ContainsKey(""));
}

TEST_F(CoroutineControllerTest, WrappedRoutineStartsOneFrameAfterTheStartCall) {
    CoroutineController::StartCoroutine(Routines::Counting(&log, "a", 2));
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(CoroutineController::IsCoroutineRunning("RoutinesCounting"));
    engine.RunFrame(0.01f);
    EXPECT_EQ(log, (std::vector<std::string>{"a0"}));
    // The second frame logs a1. The third resumes the routine past its last yield, which ends it
    // and removes the key.
    engine.RunFrame(0.01f);
    engine.RunFrame(0.01f);
    EXPECT_EQ(log, (std::vector<std::string>{"a0", "a1"}));
    EXPECT_FALSE(CoroutineController::Coroutines().ContainsKey("RoutinesCounting"));
}

TEST_F(CoroutineControllerTest, SecondStartOfTheSameRoutineFunctionIsRefused) {
    bool secondFinished = false;
    CoroutineController::StartCoroutine(Routines::Counting(&log, "a", 3));
    // The generated key ignores the arguments, so "b" collides with "a" although the two calls
    // differ. The refused routine never runs, and its callback is not called either.
    CoroutineController::StartCoroutine(Routines::Counting(&log, "b", 3), false, [&](bool) { secondFinished = true; });
    EXPECT_EQ(Errors(), (std::vector<std::string>{"[CoroutineController] : " + Already("RoutinesCounting")}));
    engine.RunFor(0.2f, 0.01f);
    EXPECT_EQ(log, (std::vector<std::string>{"a0", "a1", "a2"}));
    EXPECT_FALSE(secondFinished);
    // The same routine under its own key runs beside it.
    CoroutineController::StartCoroutine(Routines::Counting(&log, "c", 1), "c");
    // The key is tried as a literal above and as a std::string here. A literal converts to bool
    // more readily than to std::string, so it must not end up as the override flag.
    CoroutineController::StartCoroutine(Routines::Counting(&log, "d", 1), std::string("d"));
    engine.RunFrame(0.01f);
    EXPECT_EQ(log.back(), "d0");
}

TEST_F(CoroutineControllerTest, OverrideStopsTheFirstAtOnceAndCallsItsCallbackWhenItsWaitEnds) {
    std::vector<std::string> events;
    // Declared after `events`, so the connection is dropped before the list that its handler
    // writes to.
    platform::ScopedConnection finished =
        CoroutineController::CoroutineFinished().Subscribe([&](ZepCoroutine& r, bool stopped) {
            events.push_back(r.Key + (stopped ? " finished stopped" : " finished"));
        });
    CoroutineController::StartCoroutine(Routines::WaitThenMark(&log, 1.0f, true), "k", false, [&](bool stopped) {
        events.push_back(stopped ? "first stopped" : "first done");
    });
    engine.RunFrame(0.1f);  // the first now waits 1 s of real time
    CoroutineController::StartCoroutine(Routines::Counting(&log, "second", 1), "k", true, [&](bool stopped) {
        events.push_back(stopped ? "second stopped" : "second done");
    });
    // The finished event for the first routine is raised inside the overriding call, but its own
    // callback is still pending.
    EXPECT_EQ(events, (std::vector<std::string>{"k finished stopped"}));
    engine.RunFor(0.5f, 0.1f);
    EXPECT_EQ(events, (std::vector<std::string>{"k finished stopped", "second done", "k finished"}));
    // Together with the 0.5 s above this makes 1.1 s, past the first routine's 1 s wait. Its
    // callback comes only now, and with stopped set to true.
    engine.RunFor(0.6f, 0.1f);
    EXPECT_EQ(events.back(), "first stopped");
    EXPECT_EQ(log, (std::vector<std::string>{"start", "second0"}));  // the rest of the first never ran
    EXPECT_TRUE(Errors().empty());
    EXPECT_FALSE(logs.Contains("OVERRIDEN"));  // info lines stay below the controller's threshold
}

TEST_F(CoroutineControllerTest, NaturalEndCallsOnFinishedThenUnregistersThenRaisesFinished) {
    std::vector<std::string> events;
    platform::ScopedConnection finished = CoroutineController::CoroutineFinished().Subscribe(
        [&](ZepCoroutine& r, bool stopped) { events.push_back(stopped ? "finished stopped" : "finished"); });
    CoroutineController::StartCoroutine(Routines::Counting(&log, "a", 1), "k", false, [&](bool stopped) {
        events.push_back(stopped ? "callback stopped" : "callback");
        // During the callback the routine no longer counts as running, but its key is still
        // registered. Starting another routine under "k" from here is therefore refused with an
        // error, and "again" never reaches the log.
        EXPECT_FALSE(CoroutineController::IsCoroutineRunning("k"));
        EXPECT_TRUE(CoroutineController::Coroutines().ContainsKey("k"));
        CoroutineController::StartCoroutine(Routines::Counting(&log, "again", 1), "k");
    });
    engine.RunFor(0.1f, 0.01f);
    EXPECT_EQ(events, (std::vector<std::string>{"callback", "finished"}));
    EXPECT_EQ(Errors(), (std::vector<std::string>{"[CoroutineController] : " + Already("k")}));
    EXPECT_FALSE(CoroutineController::Coroutines().ContainsKey("k"));
    EXPECT_EQ(log, (std::vector<std::string>{"a0"}));
}

TEST_F(CoroutineControllerTest, StopByKeyAndErrorsForUnknownKeys) {
    CoroutineController::StopCoroutine("nothing");
    EXPECT_EQ(Errors(), (std::vector<std::string>{"[CoroutineController] : Coroutine does NOT exist! Key: nothing"}));
    // Cleared so that the later checks for no errors do not see the expected line above.
    logs.Clear();
    CoroutineController::StartCoroutine(Routines::Counting(&log, "a", 5), "given");
    // The routine argument is ignored: only the key counts.
    EnumeratorExtensions::StopCoroutine(Routines::Outer(&log), "given");
    EXPECT_FALSE(CoroutineController::Coroutines().ContainsKey("given"));
    engine.RunFor(0.1f, 0.01f);
    // Counting was stopped before its first frame, and Outer was only built as an argument;
    // creating a routine does not run its body.
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(Errors().empty());
    // Stop by routine uses its generated key.
    EnumeratorExtensions::StartCoroutine(Routines::Counting(&log, "b", 5));
    // This is a different routine object, but it comes from the same function and so yields the
    // key under which "b" was registered.
    CoroutineController::StopCoroutine(Routines::Counting(&log, "other", 1));
    EXPECT_FALSE(CoroutineController::IsCoroutineRunning("RoutinesCounting"));
    CoroutineController::StopCoroutine(Routine());  // absent routine: nothing
    EXPECT_TRUE(Errors().empty());
}

TEST_F(CoroutineControllerTest, StoppedTimedKeyedActionNeverRuns) {
    int runs = 0;
    CoroutineController::DoAfterGivenTime(
        1.0f, [&] { ++runs; }, "timer");
    engine.RunFor(0.5f, 0.05f);
    // Stopped halfway through its 1 s delay; the 2 s that follow would be ample for the action to
    // run if it were still pending.
    CoroutineController::StopCoroutine("timer");
    engine.RunFor(2.0f, 0.05f);
    EXPECT_EQ(runs, 0);
    // A second keyed timer under a registered key is refused.
    CoroutineController::DoAfterGivenTime(
        1.0f, [&] { ++runs; }, "timer2");
    CoroutineController::DoAfterGivenTime(
        1.0f, [&] { runs += 10; }, "timer2");
    engine.RunFor(1.2f, 0.05f);
    // A total of 1, and not 10 or 11, shows that the first timer kept its key and that the refused
    // one's action was dropped.
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(logs.Count("Coroutine ALREADY exists! Key: timer2"), 1u);
}

TEST_F(CoroutineControllerTest, UnkeyedZeroDelayRunsOnTheNextFrameNeverInsideTheCall) {
    int runs = 0;
    CoroutineController::DoAfterGivenTime(0.0f, [&] { ++runs; });
    EXPECT_EQ(runs, 0);
    // Without a key nothing is registered, so such an action cannot be found or stopped by key.
    EXPECT_EQ(CoroutineController::Coroutines().Count(), 0u);
    engine.RunFrame(0.01f);
    EXPECT_EQ(runs, 1);
}

TEST_F(CoroutineControllerTest, TimedActionsFollowTheChosenClock) {
    std::vector<std::string> done;
    // A time scale of 0 halts game time while real time goes on. After 0.9 + 0.2 = 1.1 s the two
    // real-time actions have run, and the game-time one needs a further second once the scale is
    // back at 1.
    Time::SetTimeScale(0.0f);
    CoroutineController::DoAfterGivenTime(1.0f, [&] { done.push_back("real"); });
    CoroutineController::DoAfterGivenTime(
        1.0f, [&] { done.push_back("game"); }, std::nullopt, false, false);
    ActionExtensions::DoAfterGivenTime([&] { done.push_back("ext"); }, 1.0f, "ext");
    engine.RunFor(0.9f, 0.05f);
    EXPECT_TRUE(done.empty());
    engine.RunFor(0.2f, 0.05f);
    EXPECT_EQ(done, (std::vector<std::string>{"real", "ext"}));
    Time::SetTimeScale(1.0f);
    engine.RunFor(1.1f, 0.05f);
    EXPECT_EQ(done.back(), "game");
}

TEST_F(CoroutineControllerTest, FixedUpdateActionWaitsOneFixedStep) {
    Time::SetFixedDeltaTime(0.1f);
    int runs = 0;
    CoroutineController::DoAfterFixedUpdate([&] { ++runs; });
    Time::SetFixedDeltaTime(1.0f);  // the step is read at the call
    engine.RunFor(0.08f, 0.02f);
    EXPECT_EQ(runs, 0);
    // This makes 0.12 s in total, past the 0.1 s step in force at the call and far short of the 1
    // s set afterwards.
    engine.RunFor(0.04f, 0.02f);
    EXPECT_EQ(runs, 1);
}

TEST_F(CoroutineControllerTest, ConditionActionWithKeyIsRegisteredUntilItRuns) {
    bool open = false;
    int runs = 0;
    CoroutineController::DoAfterCondition([&] { return open; }, [&] { ++runs; }, "gate");
    // An empty action is allowed: the entry waits for its condition and then frees its key without
    // calling anything.
    CoroutineController::DoAfterCondition([&] { return open; }, {}, "wait-only");
    engine.RunFor(0.1f, 0.01f);
    EXPECT_TRUE(CoroutineController::IsCoroutineRunning("gate"));
    open = true;
    engine.RunFor(0.05f, 0.01f);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(CoroutineController::Coroutines().ContainsKey("gate"));
    EXPECT_FALSE(CoroutineController::Coroutines().ContainsKey("wait-only"));
}

TEST_F(CoroutineControllerTest, WaitsOfTheWrappedRoutinePassThrough) {
    CoroutineController::StartCoroutine(Routines::Outer(&log));
    // The nested routine takes its first step in the same frame in which it is yielded, so one
    // frame logs both lines.
    engine.RunFrame(0.01f);
    EXPECT_EQ(log, (std::vector<std::string>{"outer", "start"}));
    // After 0.45 s the 0.5 s wait is still on; the next 0.1 s ends it, and both routines finish in
    // that run.
    engine.RunFor(0.45f, 0.01f);
    EXPECT_EQ(log.size(), 2u);
    engine.RunFor(0.1f, 0.01f);
    EXPECT_EQ(log, (std::vector<std::string>{"outer", "start", "end", "outer end"}));
    EXPECT_FALSE(CoroutineController::IsCoroutineRunning("RoutinesOuter"));
}

TEST_F(CoroutineControllerTest, WorkerIsCreatedOnFirstUseSurvivesLoadsAndMirrorsKeys) {
    EXPECT_EQ(engine.scene().Find("_CoroutineWorker"), nullptr);
    CoroutineController::StartCoroutine(Routines::Counting(&log, "a", 2), "one");
    CoroutineController::StartCoroutine(Routines::Counting(&log, "b", 10), "two");
    auto* object = engine.scene().Find("_CoroutineWorker");
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->SurvivesSceneLoad());
    auto& worker = CoroutineWorker::Instance();
    EXPECT_EQ(&worker.gameObject(), object);
    EXPECT_EQ(worker.ActiveCoroutines, (std::vector<std::string>{"one", "two"}));
    engine.scene().UnloadForNewLoad();
    // Five frames are enough for "one", which ends on its third, but not for the ten steps of
    // "two". The unload therefore neither stopped the running routine nor replaced the worker.
    engine.RunFor(0.05f, 0.01f);
    EXPECT_EQ(&CoroutineWorker::Instance(), &worker);
    EXPECT_EQ(worker.ActiveCoroutines, (std::vector<std::string>{"two"}));
    CoroutineController::StopCoroutine("two");
    EXPECT_TRUE(worker.ActiveCoroutines.empty());
}

TEST_F(CoroutineControllerTest, KeysOfAGoneEngineDoNotBlockTheNextOne) {
    {
        // Replace the fixture's engine for this test: one engine at a time.
        engine.~Engine();
        {
            Engine first;
            CoroutineController::StartCoroutine(Routines::Counting(&log, "a", 100), "long");
            // One frame out of a hundred steps leaves "long" still registered when `first` is
            // destroyed.
            first.RunFrame(0.01f);
        }
        // Rebuilds the engine in the member's own storage, so that the fixture's destructor finds
        // a live object to destroy.
        new (&engine) Engine();
    }
    EXPECT_FALSE(CoroutineController::Coroutines().ContainsKey("long"));
    CoroutineController::StartCoroutine(Routines::Counting(&log, "b", 1), "long");
    engine.RunFrame(0.01f);
    EXPECT_EQ(log.back(), "b0");
    EXPECT_TRUE(Errors().empty());
}
