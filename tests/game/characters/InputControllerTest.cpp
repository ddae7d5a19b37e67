/*
 * Checks how pointer input becomes events, and how those events steer the player. The first tests
 * call the controller's handlers directly or inject samples through the platform input, and read
 * the outcome from an InputLog, which must exist before the input it is to record. The steering
 * tests skip the controller object and raise its static events themselves, which the player
 * listens to. PlayerSteering is only another name for the same fixture, so both groups share the
 * screen size and density set in SetUp, from which some expected numbers follow.
 */
#include <vector>

#include "CharacterFixture.h"
#include "platform/app/Application.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/screen/Screen.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"

namespace chars_test {

using Game::Scripts::Helpers::InputController;
using Game::Scripts::Helpers::InputType;
using platform::PointerEventData;
using platform::Vector2;

// Records every event of the input controller.
struct InputLog {
    std::vector<Vector3> dragBegins;
    std::vector<Vector2> pointerDowns;
    std::vector<Vector2> dragging;
    std::vector<Vector3> scaled;
    std::vector<Vector3> worldDirections;
    std::vector<bool> pressed;
    int dragEnds = 0;
    int pointerUps = 0;
    // Declared last and so destroyed first, while the vectors that the handlers write to still
    // exist. The handlers capture this, so a log must stay where it was built.
    std::vector<platform::ScopedConnection> connections;

    InputLog() {
        connections.emplace_back(InputController::DragBegin.Subscribe([this](Vector3 v) { dragBegins.push_back(v); }));
        connections.emplace_back(
            InputController::PointerDown.Subscribe([this](Vector2 v) { pointerDowns.push_back(v); }));
        // Only the position is kept; the second argument is dropped, as it is for DragInProgress
        // below.
        connections.emplace_back(
            InputController::Dragging.Subscribe([this](Vector2 p, Vector2) { dragging.push_back(p); }));
        connections.emplace_back(InputController::ScaledDragging.Subscribe([this](Vector3 v) { scaled.push_back(v); }));
        connections.emplace_back(
            InputController::DragInProgress.Subscribe([this](Vector3 w, Vector3) { worldDirections.push_back(w); }));
        connections.emplace_back(InputController::Pressed.Subscribe([this](bool on) { pressed.push_back(on); }));
        connections.emplace_back(InputController::DragEnd.Subscribe([this](const PointerEventData&) { ++dragEnds; }));
        connections.emplace_back(InputController::PointerUp.Subscribe([this] { ++pointerUps; }));
    }
};

class InputTest : public CharacterTest {
protected:
    // The base SetUp has to run first, since the catcher is created in its engine. One frame then
    // passes, so that the catcher's first frame is behind it when a test calls its handlers.
    void SetUp() override {
        CharacterTest::SetUp();
        platform::Screen::SetSize(1080, 1920);
        platform::Screen::SetDpi(400);
        input = &Game::Scripts::Helpers::CreateInputCatcher();
        engine->RunFrame(1.0f / 60);
    }
    static PointerEventData Data(Vector2 press, Vector2 position, Vector2 delta = {}) {
        PointerEventData d;
        d.pressPosition = press;
        d.position = position;
        d.delta = delta;
        return d;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->RunFrame(1.0f / 60);
    }
    InputController* input = nullptr;
};

// The limit is exclusive: at x = 502 the pointer is exactly 2 pixels from the press and nothing is
// raised, while 502.1 confirms the drag.
TEST_F(InputTest, AtFourHundredDpiADragIsConfirmedPastTwoPixels) {
    InputLog log;
    Vector2 press{500, 500};
    input->OnUiPointerDown(Data(press, press));
    input->OnUiBeginDrag(Data(press, {502, 500}));
    input->OnUiDrag(Data(press, {502, 500}));
    EXPECT_FALSE(input->JoystickEnabled());
    EXPECT_TRUE(log.dragging.empty());
    // DragBegin can arrive some frames after the handler call, so an absence only counts once
    // frames have passed.
    Frames(3);
    EXPECT_TRUE(log.dragBegins.empty());

    input->OnUiDrag(Data(press, {502.1f, 500}));
    EXPECT_TRUE(input->JoystickEnabled());
    ASSERT_EQ(log.dragging.size(), 1u);
    // Dragging is already in the log when the handler returns, but DragBegin is given two frames
    // to arrive.
    Frames(2);
    ASSERT_EQ(log.dragBegins.size(), 1u);
    // The event carries the press position, not the 502.1 where the drag was confirmed, with z set
    // to 0.
    EXPECT_EQ(log.dragBegins[0], Vector3(500, 500, 0));
    EXPECT_FALSE(input->Idle());
}

// One pixel of travel stays under the limit, so the release ends a press that never became a drag.
// PointerUp and both Pressed changes still come through, and five frames leave time for a late
// DragBegin to show up.
TEST_F(InputTest, LiftingBeforeConfirmationRaisesNoDragBegin) {
    InputLog log;
    Vector2 press{500, 500};
    input->OnUiPointerDown(Data(press, press));
    input->OnUiBeginDrag(Data(press, {501, 500}));
    input->OnUiDrag(Data(press, {501, 500}));
    input->OnUiPointerUp(Data(press, {501, 500}));
    Frames(5);
    EXPECT_TRUE(log.dragBegins.empty());
    EXPECT_EQ(log.pointerUps, 1);
    EXPECT_EQ(log.pressed, (std::vector<bool>{true, false}));
    EXPECT_FALSE(InputController::IsPressed);
}

TEST_F(InputTest, CameraYawTurnsTheDragOntoTheGround) {
    GameObject& cam = GameObject::Create("Main Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<platform::Camera>();
    // A yaw of 90 degrees turns the camera's right from +x to -z, so a drag of 10 pixels to the
    // right should come out as (0, 0, -10) on the ground.
    cam.transform().SetEulerAngles({0, 90, 0});
    InputLog log;
    Vector2 press{500, 500};
    input->OnUiPointerDown(Data(press, press));
    input->OnUiBeginDrag(Data(press, {510, 500}));
    input->OnUiDrag(Data(press, {510, 500}));
    ASSERT_EQ(log.worldDirections.size(), 1u);
    Vector3 world = log.worldDirections[0] / 10.0f;  // the drag direction is (10, 0)
    EXPECT_NEAR(world.x, 0.0f, 1e-5f);
    EXPECT_NEAR(world.y, 0.0f, 1e-5f);
    EXPECT_NEAR(world.z, -1.0f, 1e-5f);
}

// Switching off deactivates the catcher's object, so the handlers are called directly here.
// Pressed follows the finger either way, whereas PointerDown and PointerUp are held back until
// input is on again.
TEST_F(InputTest, PressedIsRaisedWhileInputIsOffButPointerDownIsNot) {
    InputLog log;
    input->Toggle(false);
    EXPECT_FALSE(input->_raycastCatcher->gameObject().ActiveSelf());
    Vector2 press{300, 300};
    input->OnUiPointerDown(Data(press, press));
    input->OnUiPointerUp(Data(press, press));
    EXPECT_EQ(log.pressed, (std::vector<bool>{true, false}));
    EXPECT_TRUE(log.pointerDowns.empty());
    EXPECT_EQ(log.pointerUps, 0);

    input->Toggle(true);
    input->OnUiPointerDown(Data(press, press));
    EXPECT_EQ(log.pointerDowns.size(), 1u);
}

TEST_F(InputTest, ScaledScreenSpaceRaisesOnlyScaledDraggingEvenWhileOff) {
    InputLog log;
    input->InputType = InputType::ScaledScreenSpace;
    input->Toggle(false);
    Vector2 press{540, 960};
    input->OnUiDrag(Data(press, {540, 480}));
    ASSERT_EQ(log.scaled.size(), 1u);
    // The current position is divided by the screen size: 540 / 1080 = 0.5 and 480 / 1920 = 0.25.
    // The press at y = 960 would have given 0.5, so this also shows that the press point isn't
    // what is scaled.
    EXPECT_EQ(log.scaled[0], Vector3(0.5f, 0.25f, 0));
    EXPECT_TRUE(log.dragging.empty());
    EXPECT_TRUE(log.worldDirections.empty());
}

TEST_F(InputTest, InjectedPointerSamplesReachTheControllerThroughTheCatcher) {
    InputLog log;
    using platform::PointerPhase;
    platform::Input::Inject(platform::PointerSample{PointerPhase::Down, {500, 600}});
    Frames(1);
    // Six moves, from 510 to 560, each in a frame of its own, so that the drag grows step by step
    // instead of arriving as one jump.
    for (float x = 510; x <= 560; x += 10) {
        platform::Input::Inject(platform::PointerSample{PointerPhase::Move, {x, 600}});
        Frames(1);
    }
    platform::Input::Inject(platform::PointerSample{PointerPhase::Up, {560, 600}});
    Frames(2);
    EXPECT_EQ(log.pointerDowns, (std::vector<Vector2>{{500, 600}}));
    EXPECT_FALSE(log.dragging.empty());
    EXPECT_EQ(log.dragging.back(), Vector2(560, 600));
    // However many moves follow, a single gesture begins once and ends once.
    EXPECT_EQ(log.dragBegins.size(), 1u);
    EXPECT_EQ(log.dragEnds, 1);
    EXPECT_EQ(log.pointerUps, 1);
}

TEST_F(InputTest, WithMultiTouchOffASecondFingerNeitherReleasesNorMovesTheDrag) {
    platform::Application::SetMultiTouchEnabled(false);
    InputLog log;
    using platform::PointerPhase;
    // One sample per frame, so that the two fingers' events are handled strictly in the order
    // sent.
    auto send = [&](PointerPhase phase, Vector2 at, int finger) {
        platform::Input::Inject(platform::PointerSample{phase, at, finger});
        Frames(1);
    };
    send(PointerPhase::Down, {500, 600}, 0);
    // 30 pixels is well past the confirmation limit, so a drag is already under way when the
    // second finger lands.
    send(PointerPhase::Move, {530, 600}, 0);
    send(PointerPhase::Down, {100, 100}, 1);
    send(PointerPhase::Move, {900, 100}, 1);
    send(PointerPhase::Up, {900, 100}, 1);
    // The second finger went down, moved 800 pixels and lifted, yet the log still holds only the
    // first finger's press.
    EXPECT_TRUE(InputController::IsPressed);
    EXPECT_EQ(log.pointerUps, 0);
    EXPECT_EQ(log.pressed, (std::vector<bool>{true}));
    EXPECT_EQ(log.pointerDowns, (std::vector<Vector2>{{500, 600}}));
    // The first finger still owns the drag after the other has lifted, and its own release is the
    // one that counts.
    send(PointerPhase::Move, {560, 600}, 0);
    EXPECT_EQ(log.dragging.back(), Vector2(560, 600));
    send(PointerPhase::Up, {560, 600}, 0);
    EXPECT_EQ(log.pointerUps, 1);
    EXPECT_EQ(log.dragEnds, 1);
}

// --- The player's steering

using PlayerSteering = InputTest;

// The input is the horizontal distance from the anchor divided by 100 pixels and limited to the
// range -1 to 1: 50 gives 0.5, -30 gives -0.3, while 150 and -400 stop at the ends.
TEST_F(PlayerSteering, DragDistanceOverTheThresholdGivesTheSidewaysInput) {
    Ground();
    auto& player = Player({0, 0.2f, 0});
    StartRace();
    struct Case {
        float dx, expected;
    };
    for (Case c : {Case{50, 0.5f}, Case{150, 1.0f}, Case{-30, -0.3f}, Case{-400, -1.0f}, Case{0, 0.0f}}) {
        SCOPED_TRACE(c.dx);
        // A new press sets the anchor back to 500, so no case depends on the one before it.
        InputController::PointerDown.Raise({500, 500});
        // Each drag also moves 20 pixels vertically; the case with dx = 0 shows that this adds
        // nothing sideways.
        InputController::Dragging.Raise({500 + c.dx, 520}, {c.dx, 20});
        EXPECT_FLOAT_EQ(player.DiffX(), c.expected);
    }
}

TEST_F(PlayerSteering, ReversingReAnchorsAtOnce) {
    Ground();
    auto& player = Player({0, 0.2f, 0});
    StartRace();
    InputController::PointerDown.Raise({500, 500});
    InputController::Dragging.Raise({580, 500}, {80, 0});
    EXPECT_FLOAT_EQ(player.DiffX(), 0.8f);
    // The delta now points against the drag, so the anchor jumps to 570. The input for this event
    // is still (570 - 500) / 100 = 0.7, and only the next one uses the new anchor: (560 - 570) /
    // 100 = -0.1.
    InputController::Dragging.Raise({570, 500}, {-10, 0});
    EXPECT_EQ(player.FirstInputPos(), Vector2(570, 500));
    EXPECT_FLOAT_EQ(player.DiffX(), 0.7f);  // still measured from the old anchor
    InputController::Dragging.Raise({560, 500}, {-10, 0});
    EXPECT_FLOAT_EQ(player.DiffX(), -0.1f);
}

TEST_F(PlayerSteering, HoldingStillRunsStraightAndLiftingStopsWhileBotsRun) {
    Ground();
    auto& player = Player({-1, 0.2f, 0});
    auto& bot = Bot("Bot", {1, 0.2f, 0});
    StartRace();
    InputController::PointerDown.Raise({500, 500});
    // A drag without movement gives no sideways input, so x must stay at -1 while the player runs
    // forward.
    InputController::Dragging.Raise({500, 500}, {0, 0});
    Steps(20);
    EXPECT_NEAR(player.transform().Position().x, -1.0f, 1e-4f);
    EXPECT_GT(player.transform().Position().z, 1.5f);
    InputController::PointerUp.Raise();
    // Both positions are taken after the release and before any further step, so the comparison
    // covers only the time without a finger down. The bot needs no press and keeps running.
    float playerZ = player.transform().Position().z, botZ = bot.transform().Position().z;
    Steps(20);
    EXPECT_NEAR(player.transform().Position().z, playerZ, 1e-5f);
    EXPECT_GT(bot.transform().Position().z, botZ + 1.5f);
}

TEST_F(PlayerSteering, PointerDownStopsTheActiveTutorialAndDragsOutsideTheRaceAreIgnored) {
    Ground();
    auto& player = Player({0, 0.2f, 0});
    // Stands in for the hints, counting the stops; Play only reports success.
    struct CountingStops : platform::Object, Game::Scripts::ITutorialPlayer {
        bool Play(Game::Scripts::TutorialType, std::function<void()>, const std::string&, float) override {
            return true;
        }
        void StopActive() override { ++stops; }
        int stops = 0;
    } hints;
    player._tutorials = &hints;
    // StartRace hasn't been called, so this shows that a press stops the hint before the race as
    // well.
    InputController::PointerDown.Raise({500, 500});
    EXPECT_EQ(hints.stops, 1);
    InputController::Dragging.Raise({600, 500}, {100, 0});
    // The same 100 pixels would give full input, 1.0, during the race.
    EXPECT_EQ(player.DiffX(), 0.0f);
}

TEST_F(PlayerSteering, RaceProgressRunsFromStartToFinish) {
    Ground();
    GameObject& start = GameObject::Create("Start");
    GameObject& finish = GameObject::Create("Finish");
    finish.transform().SetPosition({0, 0, 40});
    level->SetStartTransform(&start);
    level->SetFinishTransform(&finish);
    // Must follow the two setters, because the length is taken from the start and finish: here 40
    // along z.
    level->Initialize({});  // computes the level length (no game controller here)
    std::vector<float> fills;
    auto& player = Player({0, 0.2f, -4});
    platform::ScopedConnection progress = player.RaceProgressChanged.Subscribe([&](float f) { fills.push_back(f); });
    StartRace();
    InputController::PointerDown.Raise({500, 500});
    // One physics step yields exactly one progress value, and StartRace itself yields none.
    Steps(1);
    ASSERT_EQ(fills.size(), 1u);
    // From z = -4 there are about 44 units left, so progress is near 1 - 44 / 40 = -0.1.
    EXPECT_LT(fills[0], 0.0f);  // behind the start: not clamped
    Steps(100);
    EXPECT_NEAR(fills.back(), 1 - player.RemainingDistance() / 40.0f, 1e-5f);
    // With the start at z = 0, progress is also z / 40. The tolerance of 0.01 allows for 0.4 units
    // of track.
    EXPECT_NEAR(fills.back(), (player.transform().Position().z) / 40.0f, 0.01f);
}

}  // namespace chars_test
