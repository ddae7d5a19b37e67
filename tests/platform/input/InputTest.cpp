/*
 * Feeds pointer and key samples into Input and checks the state they leave behind. Inject only
 * queues a sample; the next Engine::RunFrame applies it, updates the buttons, touches and keys,
 * and then notifies subscribers. State is static but tied to an engine's lifetime, so every test
 * creates its own Engine before injecting. Subscribers record what was processed, which shows
 * samples that were filtered out as well as those that passed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/app/Application.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/scene/Engine.h"

using namespace platform;

TEST(Input, SamplesWaitForTheNextInputStageAndUpdateThePointer) {
    Engine engine;
    Input::Inject(PointerSample{PointerPhase::Down, {100, 200}, 0});
    EXPECT_EQ(Input::PendingCount(), 1u);
    // Queued is not yet applied: the button stays up until a frame runs.
    EXPECT_FALSE(Input::GetMouseButton(0));

    std::vector<PointerPhase> seen;
    ScopedConnection c = Input::PointerProcessed().Subscribe([&](const PointerSample& s) {
        seen.push_back(s.phase);
        EXPECT_EQ(Input::mousePosition(), s.position);  // state is updated before sinks hear it
    });
    engine.RunFrame(1.0f / 60);
    EXPECT_EQ(seen, std::vector<PointerPhase>{PointerPhase::Down});
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::mousePosition(), (Vector2{100, 200}));

    // A frame without new samples: the held state stays while the down edge clears.
    engine.RunFrame(1.0f / 60);
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButtonDown(0));  // only during the frame it happened

    Input::Inject(PointerSample{PointerPhase::Move, {110, 205}, 0});
    Input::Inject(PointerSample{PointerPhase::Up, {120, 210}, 0});
    engine.RunFrame(1.0f / 60);
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::touchCount(), 0);
    // Both samples are applied within one frame, so the position is that of the later one, yet the
    // subscriber heard each of them: one down, one move and one up make three.
    EXPECT_EQ(Input::mousePosition(), (Vector2{120, 210}));
    EXPECT_EQ(seen.size(), 3u);
}

TEST(Input, EscapeAndBackRaiseTheBackButtonOncePerPress) {
    Engine engine;
    int back = 0;
    std::vector<KeyCode> downs;
    ScopedConnection b = Input::BackButtonPressed().Subscribe([&] { ++back; });
    ScopedConnection k = Input::KeyDown().Subscribe([&](KeyCode key) { downs.push_back(key); });

    Input::Inject(KeySample{KeyCode::Escape, true});
    Input::Inject(KeySample{KeyCode::Escape, true});  // auto-repeat while held
    engine.RunFrame(1.0f / 60);
    EXPECT_EQ(back, 1);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    Input::Inject(KeySample{KeyCode::Escape, false});
    Input::Inject(KeySample{KeyCode::Back, true});
    Input::Inject(KeySample{KeyCode::F12, true});
    engine.RunFrame(1.0f / 60);
    // Escape was counted once in the first frame and Back adds one here; F12 is reported as a key
    // but is no back button.
    EXPECT_EQ(back, 2);
    EXPECT_EQ(downs, (std::vector<KeyCode>{KeyCode::Escape, KeyCode::Back, KeyCode::F12}));
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKey(KeyCode::F12));
}

TEST(Input, EachEngineStartsWithFreshInputState) {
    {
        Engine engine;
        Input::Inject(PointerSample{PointerPhase::Down, {5, 5}, 0});
        Input::Inject(KeySample{KeyCode::Space, true});
        engine.RunFrame(1.0f / 60);
        EXPECT_TRUE(Input::GetMouseButton(0));
        // This sample is never processed, as no frame follows before the engine goes away. It must
        // not reach the next engine's queue.
        Input::Inject(PointerSample{PointerPhase::Up, {5, 5}, 0});  // left pending
    }
    EXPECT_FALSE(Input::GetMouseButton(0));
    Engine engine;
    EXPECT_EQ(Input::PendingCount(), 0u);
    engine.RunFrame(1.0f / 60);
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
    EXPECT_EQ(Input::mousePosition(), Vector2::zero());
}

TEST(Input, InjectingWithoutAnEngineWarnsAndDrops) {
    LogCapture log;
    Input::Inject(PointerSample{PointerPhase::Down, {1, 1}, 0});
    EXPECT_TRUE(log.Contains(LogChannel::Warning, "no engine"));
    // An engine created afterwards must not receive the sample injected before it existed, so the
    // button stays up.
    Engine engine;
    engine.RunFrame(1.0f / 60);
    EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST(Input, WithMultiTouchOffOnlyTheFirstFingerIsTrackedUntilItLifts) {
    Engine engine;
    Application::SetMultiTouchEnabled(false);
    std::vector<std::pair<int, PointerPhase>> seen;
    ScopedConnection c =
        Input::PointerProcessed().Subscribe([&](const PointerSample& s) { seen.emplace_back(s.pointerId, s.phase); });
    // One frame per sample, so each assertion between the calls sees the state right after that
    // sample. The x position is ten times the id, which keeps the fingers apart.
    auto send = [&](PointerPhase phase, int id) {
        Input::Inject(PointerSample{phase, {10.0f * id, 20}, id});
        engine.RunFrame(1.0f / 60);
    };
    send(PointerPhase::Down, 0);
    send(PointerPhase::Down, 1);  // a second finger during the drag
    EXPECT_EQ(Input::touchCount(), 1);
    // The pointer id doubles as the button index, so button 1 would be the second finger.
    EXPECT_FALSE(Input::GetMouseButton(1));
    send(PointerPhase::Move, 1);
    send(PointerPhase::Move, 0);
    send(PointerPhase::Up, 1);
    // The lift of finger 1 was ignored with the rest of its samples and must not end the drag of
    // finger 0.
    EXPECT_TRUE(Input::GetMouseButton(0));
    send(PointerPhase::Up, 0);
    send(PointerPhase::Down, 2);  // the next finger down after the first lifted is tracked
    send(PointerPhase::Up, 2);
    using P = PointerPhase;
    EXPECT_EQ(seen, (std::vector<std::pair<int, P>>{{0, P::Down}, {0, P::Move}, {0, P::Up}, {2, P::Down}, {2, P::Up}}));

    // Switched on again, every finger counts.
    Application::SetMultiTouchEnabled(true);
    send(PointerPhase::Down, 0);
    send(PointerPhase::Down, 1);
    EXPECT_EQ(Input::touchCount(), 2);
}

TEST(Input, AFingerHeldWhenMultiTouchGoesOffIsAdoptedAndTheOthersAreDropped) {
    Engine engine;
    // Finger 3 goes down while several touches are still allowed, so it is already held when the
    // setting changes.
    Input::Inject(PointerSample{PointerPhase::Down, {5, 5}, 3});
    engine.RunFrame(1.0f / 60);
    Application::SetMultiTouchEnabled(false);
    Input::Inject(PointerSample{PointerPhase::Move, {6, 6}, 3});
    Input::Inject(PointerSample{PointerPhase::Down, {7, 7}, 4});
    engine.RunFrame(1.0f / 60);
    // Finger 3 gets no new down after the switch, yet its move is followed; finger 4 arrives while
    // 3 is held and is dropped.
    EXPECT_EQ(Input::PointerPosition(3), (Vector2{6, 6}));
    EXPECT_FALSE(Input::GetMouseButton(4));
}
