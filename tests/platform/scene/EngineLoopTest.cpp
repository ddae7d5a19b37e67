/*
 * Checks the order and timing of one engine frame by letting components, hooks and tweens record
 * when they are called. Frame lengths are picked so that the number of 0.02 s physics steps is
 * known beforehand: steps follow scaled game time and run before the per-frame callbacks. The time
 * scale is global and some tests leave it changed, so each test counts on its new Engine starting
 * at scale 1. Destruction takes effect at the end of a frame, which is why some tests run an extra
 * frame before they look.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

using namespace platform;

namespace {
struct Counter : Component {
    int steps = 0, frames = 0;
    void OnPhysicsStep() override { ++steps; }
    void OnFrame() override { ++frames; }
};
}  // namespace

TEST(EngineLoop, FixedStepsFollowGameTimeAndStopAtTimeScaleZero) {
    Engine engine;
    auto& c = GameObject::Create("c").AddComponent<Counter>();
    // 100 frames of 0.01 s give 1 s of game time, so 50 steps of 0.02 s: one step for every two
    // frames.
    engine.RunFor(1.0f, 0.01f);
    EXPECT_EQ(c.steps, 50);
    EXPECT_EQ(c.frames, 100);
    Time::SetTimeScale(0.0f);
    engine.RunFor(1.0f, 0.01f);
    EXPECT_EQ(c.steps, 50);
    // The unscaled clock counts both seconds, while the game clock stays at 1 s because the second
    // one ran at scale 0.
    EXPECT_NEAR(Time::unscaledTime(), 2.0, 1e-4);
    EXPECT_NEAR(Time::time(), 1.0, 1e-4);
    Time::SetTimeScale(2.0f);
    engine.RunFrame(0.1f);  // 0.2 s of game time owes ten steps at once
    EXPECT_EQ(c.steps, 60);
}

TEST(EngineLoop, FrameDeltaIsClamped) {
    Engine engine;
    auto& c = GameObject::Create("c").AddComponent<Counter>();
    engine.RunFrame(5.0f);
    EXPECT_NEAR(Time::unscaledDeltaTime(), 0.333f, 1e-6);
    // The 5 s frame is cut to 0.333 s, which holds 16 whole steps (0.32 s); the remaining 0.013 s
    // is too short for another.
    EXPECT_EQ(c.steps, 16);
}

TEST(EngineLoop, StagesRunInFrameOrder) {
    Engine engine;
    std::vector<std::string> order;
    struct Probe : Component {
        std::vector<std::string>* order;
        explicit Probe(std::vector<std::string>* o) : order(o) {}
        void OnPhysicsStep() override { order->push_back("step"); }
        void OnFrame() override { order->push_back("frame"); }
    };
    GameObject::Create("p").AddComponent<Probe>(&order);
    engine.AddHook(FrameStage::PhysicsSimulation, [&] { order.push_back("simulate"); });
    engine.AddHook(FrameStage::Input, [&] { order.push_back("input"); });
    engine.AddHook(FrameStage::Tweens, [&] { order.push_back("tweens"); });
    engine.AddHook(FrameStage::Network, [&] { order.push_back("network"); });
    engine.AddHook(FrameStage::Render, [&] { order.push_back("render"); });
    // One step is owed, so "step" and "simulate" appear once each. Component callbacks and hooks
    // share one list, which shows how they interleave.
    engine.RunFrame(0.02f);
    EXPECT_EQ(order, (std::vector<std::string>{"step", "simulate", "input", "frame", "tweens", "network", "render"}));
}

// A hook that removes itself, or a later hook, or adds one while its stage runs: the removed
// ones run no more (a removed later hook not even this time), and the added one from the next frame.
TEST(EngineLoop, HooksChangedWhileTheirStageRuns) {
    Engine engine;
    std::vector<std::string> calls;
    // Captured by reference because the ids are known only after AddHook returns, and the first
    // hook must see the value that later gets afterwards.
    Engine::HookId self = 0, later = 0;
    bool added = false;
    self = engine.AddHook(FrameStage::Render, [&] {
        calls.push_back("self");
        engine.RemoveHook(self);
        engine.RemoveHook(later);
    });
    engine.AddHook(FrameStage::Render, [&] {
        calls.push_back("adder");
        // exchange returns the old value, so only the first call adds a hook. Otherwise each frame
        // would add one more and the second frame's list would not be fixed.
        if (!std::exchange(added, true)) engine.AddHook(FrameStage::Render, [&] { calls.push_back("added"); });
    });
    later = engine.AddHook(FrameStage::Render, [&] { calls.push_back("later"); });
    engine.RunFrame(0.02f);
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "adder"}));
    engine.RunFrame(0.02f);
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "adder", "adder", "added"}));
}

namespace {
// The components below are created without arguments, so they find the test's list through this
// pointer. It must be set before a frame runs.
std::vector<std::string>* g_calls = nullptr;
struct StepOnly : Component {
    void OnPhysicsStep() override { g_calls->push_back("step"); }
};
struct FrameBase : Component {
    void OnFrame() override { g_calls->push_back(name); }
    std::string name = "base";
};
// Has no OnFrame of its own: the engine must also notice an override inherited from a class in
// between.
struct FrameInherited : FrameBase {
    FrameInherited() { name = "inherited"; }
};
// The override is private, which does not matter to a virtual call made through the base class but
// could hide it from a check on the derived type.
class FramePrivate : public Component {
    void OnFrame() override { g_calls->push_back("private"); }
};
// Overrides nothing, so the engine has to pass over one such component on every object.
struct Quiet : Component {};
}  // namespace

TEST(EngineLoop, FrameAndStepCallbacksReachEveryOverrideInCreationOrder) {
    Engine engine;
    std::vector<std::string> calls;
    g_calls = &calls;
    // Enough components, and enough of them gone, for the engine to compact its lists.
    constexpr int n = 400;
    // Keeps the first four of every eight objects and the last four of all: 200 + 4 = 204
    // survivors and 196 removed. Each group of four holds one component of each kind, so 51 of
    // each remain, with gaps throughout and a live tail.
    auto survives = [](int i) { return i % 8 < 4 || i >= n - 4; };
    std::vector<GameObject*> doomed;
    for (int i = 0; i < n; ++i) {
        GameObject& go = GameObject::Create("c");
        go.AddComponent<Quiet>();
        if (i % 4 == 0) go.AddComponent<FrameBase>();
        if (i % 4 == 1) go.AddComponent<FrameInherited>();
        if (i % 4 == 2) go.AddComponent<FramePrivate>();
        if (i % 4 == 3) go.AddComponent<StepOnly>();
        if (!survives(i)) doomed.push_back(&go);
    }
    for (GameObject* go : doomed) GameObject::Destroy(go);
    // The doomed objects are removed at the end of this frame, and zero length means no step is
    // owed. They may still log during it, so the list is cleared before the frame that counts.
    engine.RunFrame(0.0f);
    calls.clear();
    engine.RunFrame(0.02f);
    std::vector<std::string> expected;
    // Two loops, because the step callbacks of all objects come before the first frame callback;
    // within each pass creation order holds.
    for (int i = 0; i < n; ++i)
        if (i % 4 == 3 && survives(i)) expected.push_back("step");
    for (int i = 0; i < n; ++i) {
        if (!survives(i)) continue;
        if (i % 4 == 0) expected.push_back("base");
        if (i % 4 == 1) expected.push_back("inherited");
        if (i % 4 == 2) expected.push_back("private");
    }
    EXPECT_EQ(calls, expected);
    // calls is a local, so the global pointer must not outlast it.
    g_calls = nullptr;
}

TEST(EngineLoop, TimeScaleChangesAreAnnounced) {
    Engine engine;
    std::vector<float> seen;
    ScopedConnection c = Time::TimeScaleChanged().Subscribe([&](float v) { seen.push_back(v); });
    Time::SetTimeScale(0.5f);
    // Setting the value it already has must not be announced, so seen gets two entries from three
    // calls.
    Time::SetTimeScale(0.5f);
    Time::SetTimeScale(1.0f);
    EXPECT_EQ(seen, (std::vector<float>{0.5f, 1.0f}));
}

TEST(EngineLoop, PauseFocusAndQuitReachActiveComponents) {
    Engine engine;
    struct App : Component {
        std::vector<std::string> seen;
        void OnAppPause(bool p) override { seen.push_back(p ? "pause" : "resume"); }
        void OnAppFocus(bool f) override { seen.push_back(f ? "focus" : "blur"); }
        void OnAppQuit() override { seen.push_back("quit"); }
    };
    auto& a = GameObject::Create("a").AddComponent<App>();
    engine.RunFrame(0.01f);
    // The three calls are delivered at once; no frame runs between them and the check.
    engine.SendAppPause(true);
    engine.SendAppFocus(false);
    engine.SendAppQuit();
    EXPECT_EQ(a.seen, (std::vector<std::string>{"pause", "blur", "quit"}));
}

#include "platform/scene/TransformTweens.h"
#include "platform/tween/Tweens.h"

TEST(EngineLoop, TweensAdvanceInTheFrameAndDieWithTheirObject) {
    Engine engine;
    GameObject& go = GameObject::Create("t");
    DOMove(go.transform(), {10, 0, 0}, 1.0f).SetEase(Ease::Linear);
    // SetUpdate(true) puts this tween on unscaled time, while the move above stays on game time.
    // With the scale at 0, half a second takes the size from 1 halfway to 2, which is 1.5, and
    // leaves the position at 0.
    Tween real = DOScale(go.transform(), 2.0f, 1.0f).SetEase(Ease::Linear).SetUpdate(true);
    engine.RunFrame(0.0f);  // a tween first moves in the frame after its creation
    Time::SetTimeScale(0.0f);
    engine.RunFor(0.5f, 0.05f);
    EXPECT_NEAR(go.transform().Position().x, 0.0f, 1e-4f);  // game time stands still
    EXPECT_NEAR(go.transform().LocalScale().x, 1.5f, 1e-3f);
    EXPECT_TRUE(platform::Tweens::IsTweening(&go.transform()));
    GameObject::Destroy(&go);
    // The object goes at the end of the first frame, so the second is the first full frame without
    // it. Only the tween's handle may be used by then, not go.
    engine.RunFrame(0.05f);
    engine.RunFrame(0.05f);
    EXPECT_FALSE(real.IsActive());
}
