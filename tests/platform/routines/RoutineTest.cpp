/*
 * Runs coroutine routines by hand through an Engine: a test starts a routine on a component,
 * advances frames of a chosen length and checks what the body has logged or counted so far. A body
 * runs to its first co_yield inside the start call, so the state before the first frame is checked
 * too. What it yields decides when it goes on. Later tests cover the ways a routine ends:
 * completion, a stopped or vanished owner, an exception, or an engine destroyed while waits are
 * pending. The closing table checks how a routine's name is read from a function signature.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

using namespace platform;

namespace {
struct Host : Component {};

// engine must stay above host: members are built in declaration order, and GameObject::Create,
// which is not handed an engine, runs in host's initializer.
struct RoutineTest : ::testing::Test {
    Engine engine;
    Host& host = GameObject::Create("host").AddComponent<Host>();
    std::vector<std::string> log;
};

// Yields both null and NextFrame{} because the two must behave alike, one frame each. The identity
// test also uses it as its free function.
Routine Steps(std::vector<std::string>* log) {
    log->push_back("first");
    co_yield nullptr;
    log->push_back("second");
    co_yield NextFrame{};
    log->push_back("third");
}

Routine Wait(std::vector<std::string>* log, bool realtime, float seconds) {
    // The clock is chosen by the type that is yielded; the realtime one must ignore the time
    // scale.
    if (realtime)
        co_yield WaitSecondsRealtime{seconds};
    else
        co_yield WaitSeconds{seconds};
    log->push_back("done");
}

struct Panel {
    Routine CloseAndDo() { co_return; }
};
}  // namespace

TEST_F(RoutineTest, FirstStepRunsInsideStartThenOneStepPerFrame) {
    auto h = host.StartRoutine(Steps(&log));
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
    engine.RunFrame(0.01f);
    EXPECT_EQ(log.back(), "second");
    engine.RunFrame(0.01f);
    EXPECT_EQ(log.back(), "third");
    // The frame that runs the body past its last statement also completes the routine, so no
    // further frame is needed before asking the handle.
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(h.Status(), RoutineStatus::Completed);
}

TEST_F(RoutineTest, WaitSecondsFollowsTheTimeScaleAndRealtimeDoesNot) {
    std::vector<std::string> game, real;
    host.StartRoutine(Wait(&game, false, 1.0f));
    host.StartRoutine(Wait(&real, true, 1.0f));
    Time::SetTimeScale(0.5f);
    // 21 frames of 0.05 s are 1.05 s of real time but, at scale 0.5, only 0.525 s of game time.
    // The next second brings game time to 1.025 s, past the 1 s wait.
    engine.RunFor(1.05f, 0.05f);
    EXPECT_TRUE(game.empty());
    EXPECT_EQ(real.size(), 1u);
    engine.RunFor(1.0f, 0.05f);
    EXPECT_EQ(game.size(), 1u);
}

TEST_F(RoutineTest, ZeroSecondWaitResumesOnTheNextFrame) {
    host.StartRoutine(Wait(&log, false, 0.0f));
    // A wait of zero still suspends the body; it must not run on inside StartRoutine.
    EXPECT_TRUE(log.empty());
    engine.RunFrame(0.01f);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(RoutineTest, PhysicsStepWaitResumesAfterTheStep) {
    struct StepProbe : Component {
        std::vector<std::string>* log;
        explicit StepProbe(std::vector<std::string>* l) : log(l) {}
        void OnPhysicsStep() override { log->push_back("step"); }
    };
    GameObject::Create("probe").AddComponent<StepProbe>(&log);
    // The log comes in as an argument because coroutine arguments are copied into the coroutine's
    // own frame. A capture would stay in the lambda object, which would then have to outlive the
    // routine.
    auto body = [](std::vector<std::string>* log) -> Routine {
        co_yield PhysicsStep{};
        log->push_back("resumed");
    };
    host.StartRoutine(body(&log));
    Time::SetTimeScale(0.0f);
    // At scale 1 these 0.05 s would owe two steps of 0.02 s; at scale 0 they owe none, so the wait
    // has nothing to resume it.
    engine.RunFrame(0.05f);
    EXPECT_TRUE(log.empty());  // no step, no resume
    Time::SetTimeScale(1.0f);
    // Exactly one step is owed here. The component callback logs first, which shows that the
    // routine resumes after the step's callbacks and not before them.
    engine.RunFrame(0.02f);
    EXPECT_EQ(log, (std::vector<std::string>{"step", "resumed"}));
}

TEST_F(RoutineTest, EndOfFrameResumesInTheSameFrame) {
    auto body = [](std::vector<std::string>* log) -> Routine {
        co_yield EndOfFrame{};
        log->push_back("end");
        // Yielded while the end of the frame is already being handled, so it must wait for the end
        // of the next frame. Resuming in the same pass would log "end2" one frame early.
        co_yield EndOfFrame{};
        log->push_back("end2");
    };
    host.StartRoutine(body(&log));
    engine.RunFrame(0.01f);
    EXPECT_EQ(log, (std::vector<std::string>{"end"}));
    engine.RunFrame(0.01f);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(RoutineTest, WaitUntilAndCustomWaitObjects) {
    bool flag = false;
    struct Gate : CustomWait {
        bool open = false;
        bool KeepWaiting() const override { return !open; }
    };
    // Shared ownership lets the test open the gate while the routine is suspended on it.
    auto gate = std::make_shared<Gate>();
    auto body = [](std::vector<std::string>* log, bool* flag, std::shared_ptr<Gate> gate) -> Routine {
        WaitUntil untilFlag{[flag] { return *flag; }};
        co_yield std::move(untilFlag);
        log->push_back("flag");
        co_yield gate;
        log->push_back("gate");
    };
    host.StartRoutine(body(&log, &flag, gate));
    engine.RunFor(0.1f);
    EXPECT_TRUE(log.empty());
    flag = true;
    // One frame passes the flag and then meets the closed gate, so only "flag" is added. The gate
    // needs a later frame even though no time is involved.
    engine.RunFrame(0.01f);
    EXPECT_EQ(log, (std::vector<std::string>{"flag"}));
    gate->open = true;
    engine.RunFrame(0.01f);
    EXPECT_EQ(log.back(), "gate");
}

TEST_F(RoutineTest, NestedRoutineIsWaitedFor) {
    auto child = [](std::vector<std::string>* log) -> Routine {
        log->push_back("child start");
        co_yield WaitSeconds{0.5f};
        log->push_back("child end");
    };
    auto parent = [child](std::vector<std::string>* log) -> Routine {
        // The child's first step runs as part of the parent's own step, which is why "child start"
        // is logged before StartRoutine returns.
        co_yield child(log);
        log->push_back("parent after");
        co_yield child(log);
        log->push_back("parent end");
    };
    host.StartRoutine(parent(&log));
    EXPECT_EQ(log, (std::vector<std::string>{"child start"}));
    // The first child ends after about 0.5 s; the parent resumes and starts the second child
    // within the same 0.6 s. That child's own 0.5 s runs out in the second call, at about 1 s in
    // total.
    engine.RunFor(0.6f, 0.05f);
    EXPECT_EQ(log, (std::vector<std::string>{"child start", "child end", "parent after", "child start"}));
    engine.RunFor(0.6f, 0.05f);
    EXPECT_EQ(log.back(), "parent end");
}

TEST_F(RoutineTest, DeactivatingOrDestroyingTheHostStopsItsRoutines) {
    auto forever = [](int* n) -> Routine {
        for (;;) {
            ++*n;
            co_yield nullptr;
        }
    };
    int a = 0, b = 0;
    auto ha = host.StartRoutine(forever(&a));
    // The counter is 1 after the start and 2 after this frame. Deactivating the host then stops
    // the routine at once, so the frames that follow add nothing.
    engine.RunFrame(0.01f);
    host.gameObject().SetActive(false);
    engine.RunFor(0.1f);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(ha.Status(), RoutineStatus::Stopped);

    auto& other = GameObject::Create("other").AddComponent<Host>();
    auto hb = other.StartRoutine(forever(&b));
    // Destruction waits for the end of the frame, so the routine still gets its step in that
    // frame: one count from the start and one from here.
    GameObject::Destroy(&other.gameObject());
    engine.RunFor(0.1f);
    EXPECT_EQ(b, 2);  // the start and the destroying frame
    EXPECT_FALSE(hb.IsRunning());
    // An inactive host starts nothing.
    EXPECT_FALSE(host.StartRoutine(forever(&a)).IsRunning());
}

TEST_F(RoutineTest, AHostThatDoesNotStopItsRoutinesIsWatchedThroughItsToken) {
    auto forever = [](int* n) -> Routine {
        for (;;) {
            ++*n;
            co_yield nullptr;
        }
    };
    int n = 0;
    int owner = 0;
    // The owner is a plain int that cannot stop anything itself; the token's lifetime stands for
    // the owner's. The manager must not keep the token alive, or the reset below would go
    // unnoticed.
    auto token = std::make_shared<int>(0);
    RoutineHandle h = engine.Routines().Start(forever(&n), &owner, token);
    engine.RunFrame(0.01f);
    EXPECT_EQ(n, 2);
    token.reset();
    // The token is checked before the body is resumed, so n stays at 2 in the very frame that
    // finds the owner gone.
    engine.RunFrame(0.01f);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(h.Status(), RoutineStatus::Stopped);
}

TEST_F(RoutineTest, StoppingFromInsideTheBodyAndEndedCallbacks) {
    RoutineHandle self;
    auto body = [](RoutineHandle* self, Host* host, std::vector<std::string>* log) -> Routine {
        // StartRoutine runs the first step before it returns, so self is not yet assigned at that
        // point. Yielding once first makes sure the handle is valid when the body uses it.
        co_yield nullptr;
        host->StopRoutine(*self);
        log->push_back("after stop");  // still finishes this step
        co_yield nullptr;
        log->push_back("never");
    };
    self = host.StartRoutine(body(&self, &host, &log));
    bool stopped = false;
    // The callback's argument tells a stop from a normal end: true here, because the body never
    // reached its last line.
    self.OnEnded([&](bool s) { stopped = s; });
    engine.RunFor(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"after stop"}));
    EXPECT_TRUE(stopped);
}

TEST_F(RoutineTest, IdentityNamesTheDeclaringClassAndRoutine) {
    Panel p;
    // The identity can be read from a routine that is never handed to a host.
    Routine r = p.CloseAndDo();
    EXPECT_EQ(r.Identity().declaringType, "Panel");
    EXPECT_EQ(r.Identity().name, "CloseAndDo");
    // The lambda sits inside a fixture's member function, yet that fixture must not be reported as
    // its declaring type.
    Routine l = [](std::vector<std::string>*) -> Routine { co_return; }(&log);
    EXPECT_EQ(l.Identity().declaringType, "");
    Routine free = Steps(&log);
    EXPECT_EQ(free.Identity().declaringType, "");
    EXPECT_EQ(free.Identity().name, "Steps");
    EXPECT_EQ(r.Named("Other", "Thing").Identity().declaringType, "Other");
}

TEST_F(RoutineTest, ExceptionInABodyIsLoggedAndEndsTheRoutine) {
    LogCapture capture;
    auto body = []() -> Routine {
        // Moves the throw out of StartRoutine and into RunFrame, which must log the exception and
        // return normally instead of passing it on.
        co_yield nullptr;
        throw std::runtime_error("boom");
    };
    auto h = host.StartRoutine(body());
    engine.RunFrame(0.01f);
    EXPECT_FALSE(h.IsRunning());
    EXPECT_TRUE(capture.Contains(LogChannel::Error, "boom"));
}

// Uses no fixture, because the test itself has to decide when the engine dies and look at the
// counts afterwards.
TEST(RoutineTeardown, DestroyingTheEngineWhileAWaitWithAFatConditionIsPendingFreesItOnce) {
    auto engine = std::make_unique<Engine>();
    auto& host = GameObject::Create("host").AddComponent<Host>();
    // Makes the condition's capture large: 32 ints and a shared pointer have to be moved and
    // destroyed properly. Element 3 is 7 while the condition asks for 8, so the wait stays
    // pending.
    std::array<int, 32> payload{};
    payload[3] = 7;
    auto body = [](std::array<int, 32> captured, std::shared_ptr<int> owner) -> Routine {
        WaitUntil wait{[captured, owner] { return captured[3] == 8 && *owner > 0; }};
        co_yield std::move(wait);
    };
    auto owner = std::make_shared<int>(1);
    host.StartRoutine(body(payload, owner));
    engine->RunFrame(0.01f);
    // Proves that the suspended routine holds copies; without them the final count of 1 would say
    // nothing. A leaked copy would leave that count above 1.
    EXPECT_GT(owner.use_count(), 1);
    engine.reset();
    EXPECT_EQ(owner.use_count(), 1);  // every copy released exactly once
}

TEST(RoutineTeardown, DestroyingTheEngineWhileNestedAndCustomWaitsArePendingFreesThemOnce) {
    struct Gate : CustomWait {
        bool KeepWaiting() const override { return true; }
    };
    auto engine = std::make_unique<Engine>();
    auto& host = GameObject::Create("host").AddComponent<Host>();
    auto gate = std::make_shared<Gate>();
    auto child = [](std::shared_ptr<Gate> g) -> Routine { co_yield std::shared_ptr<Gate>(g); };
    // Puts the gate two levels down: the engine holds the parent, which waits for a child, which
    // waits for the gate. Tearing down the parent must release the whole chain.
    auto parent = [child](std::shared_ptr<Gate> g) -> Routine { co_yield child(g); };
    auto fromCall = [](std::shared_ptr<Gate> g) -> Routine {
        // g is set, so !g stays false and this wait is still pending when the engine goes.
        WaitUntil wait{[g] { return !g; }};
        co_yield std::move(wait);
    };
    host.StartRoutine(parent(gate));
    host.StartRoutine(fromCall(gate));
    engine->RunFrame(0.01f);
    engine.reset();
    EXPECT_EQ(gate.use_count(), 1);
}

namespace {
enum class Hop { Frame, Step, End };
// Writes its name before each hop, so a routine with three hops leaves three letters, the first of
// them inside StartRoutine.
Routine Hopping(std::string* log, char name, std::vector<Hop> hops) {
    for (Hop hop : hops) {
        *log += name;
        if (hop == Hop::Frame) co_yield NextFrame{};
        if (hop == Hop::Step) co_yield PhysicsStep{};
        if (hop == Hop::End) co_yield EndOfFrame{};
    }
}
}  // namespace

// Routines are kept per pass; moving between passes must keep the launch order inside each pass
// and ask a condition exactly once per frame, however often its routine moved before.
TEST_F(RoutineTest, RoutinesMovingBetweenWaitsKeepLaunchOrderAndAreAskedOncePerFrame) {
    std::string order;
    // A leaves the step pass and C the end-of-frame pass, and both join B among the frame waits.
    // From the second frame on all three resume in one pass and must run as A, B, C, although B
    // was there first.
    host.StartRoutine(Hopping(&order, 'A', {Hop::Step, Hop::Frame, Hop::Frame}));
    host.StartRoutine(Hopping(&order, 'B', {Hop::Frame, Hop::Frame, Hop::Frame}));
    host.StartRoutine(Hopping(&order, 'C', {Hop::End, Hop::Frame, Hop::Frame}));
    int asked = 0;
    auto hopper = [](int* asked) -> Routine {
        for (int round = 0; round < 3; ++round) {
            co_yield PhysicsStep{};
            co_yield EndOfFrame{};
            // until is fixed when the wait is built: with 0 asked so far it is 2, and in the next
            // round, with 2 asked, it is 4. Asking twice in one frame would end the wait a frame
            // early and shift the counts below.
            WaitUntil wait{[asked, until = *asked + 2] { return ++*asked >= until; }};
            co_yield std::move(wait);
        }
    };
    auto d = host.StartRoutine(hopper(&asked));
    EXPECT_EQ(order, "ABC");
    std::vector<int> askedPerFrame;
    for (int frame = 0; frame < 12; ++frame) {
        int before = asked;
        // 0.02 s owes exactly one physics step per frame, so a PhysicsStep wait never has to sit
        // out a frame.
        engine.RunFrame(0.02f);
        askedPerFrame.push_back(asked - before);
    }
    EXPECT_EQ(order, "ABCABCABC");
    // Each round: a step, the end of that frame, then asked on two frames (false, then true).
    EXPECT_EQ(askedPerFrame, (std::vector<int>{0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 0, 0}));
    EXPECT_FALSE(d.IsRunning());
}

// Frame waits in a row are kept without the full set-up; the wait that follows them must still
// be the one that counts, and frame waits after it must start over.
TEST_F(RoutineTest, AWaitAfterRepeatedFrameWaitsIsTheOneThatCounts) {
    bool open = false;
    auto body = [](std::vector<std::string>* log, bool* open) -> Routine {
        co_yield nullptr;
        co_yield NextFrame{};
        log->push_back("frames");
        co_yield WaitSeconds{0.5f};
        log->push_back("seconds");
        co_yield nullptr;
        WaitUntil wait{[open] { return *open; }};
        co_yield std::move(wait);
        log->push_back("until");
        co_yield nullptr;
        co_yield nullptr;
        log->push_back("end");
    };
    host.StartRoutine(body(&log, &open));
    std::vector<size_t> sizes;
    for (int frame = 0; frame < 12; ++frame) {
        if (frame == 8) open = true;
        // 0.125 is exact in binary, so four frames make exactly 0.5 s and rounding cannot move the
        // wait by a frame.
        engine.RunFrame(0.125f);
        sizes.push_back(log.size());
    }
    // Two frames, 0.5 s (four frames of 0.125 s), a frame, the condition on frame 8, two frames.
    EXPECT_EQ(sizes, (std::vector<size_t>{0, 1, 1, 1, 1, 2, 2, 2, 3, 3, 4, 4}));
    EXPECT_EQ(log, (std::vector<std::string>{"frames", "seconds", "until", "end"}));
}

TEST(RoutineIdentityTest, SignaturesOfBothCompilersGiveTheSameIdentity) {
    struct Case {
        const char* signature;
        const char* declaringType;
        const char* name;
    };
    // Parentheses and spaces also occur in "(anonymous namespace)", so the first one found does
    // not mark the argument list or the end of the return type. Namespaces are dropped, and an
    // anonymous namespace right before the name means that there is no declaring type.
    const Case cases[] = {
        {"platform::Routine Panel::CloseAndDo(int)", "Panel", "CloseAndDo"},
        {"platform::Routine ns::Panel::CloseAndDo()", "Panel", "CloseAndDo"},
        {"platform::Routine {anonymous}::Panel::CloseAndDo()", "Panel", "CloseAndDo"},
        {"platform::Routine (anonymous namespace)::Panel::CloseAndDo()", "Panel", "CloseAndDo"},
        {"platform::Routine {anonymous}::Steps(std::vector<int>*)", "", "Steps"},
        {"platform::Routine (anonymous namespace)::Steps(std::vector<int> *)", "", "Steps"},
        {"Fixture::TestBody()::<lambda(std::vector<int>*)>", "", "lambda"},
        {"auto Fixture::TestBody()::(anonymous class)::operator()(std::vector<int> *) const", "", "lambda"},
    };
    for (const Case& c : cases) {
        const platform::RoutineIdentity identity = platform::RoutineIdentity::FromSignature(c.signature);
        EXPECT_EQ(identity.declaringType, c.declaringType) << c.signature;
        EXPECT_EQ(identity.name, c.name) << c.signature;
    }
}
