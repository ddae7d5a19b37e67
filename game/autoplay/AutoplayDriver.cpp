/*
 * Plays the race by injecting pointer samples and moves the level on where the scene has nothing
 * to do so. OnFrame follows the level's phase: a change restarts the phase timer and decides once
 * whether the driver stands in, and then the phase picks what runs. Race keeps a finger down, asks
 * TargetLane where to be and turns the sideways error into a drag, using Press, MoveTo and
 * Release, which keep the finger's state in step with the injected samples. Once the race is
 * finished, the held finger is lifted and the claim button is tapped.
 */
#include "game/autoplay/AutoplayDriver.h"

#include "game/autoplay/PaintingAutoplay.h"
#include "game/autoplay/ScreensAutoplay.h"

#include <algorithm>
#include <cmath>

#include "game/characters/InputController.h"
#include "game/characters/PlayerBehaviour.h"
#include "game/characters/RaceLevel.h"
#include "game/loop/VyxLevelBehaviour.h"
#include "game/painting/PaintedTextureBehaviour.h"
#include "game/screens/RunnerElement.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/screen/Screen.h"
#include "platform/time/Time.h"

namespace game {

using CpiTemplate::Game::Scripts::Behaviours::GamePhaseType;
using CpiTemplate::Game::Scripts::Behaviours::PaintedTextureBehaviour;
using CpiTemplate::Game::Scripts::Behaviours::PlayerBehaviour;
using CpiTemplate::Game::Scripts::Behaviours::RaceLevel;
using CpiTemplate::Game::Scripts::Behaviours::VyxLevelBehaviour;
using platform::Vector2;
using platform::Vector3;

namespace {

constexpr float kLaneX = 1.6f;           // centre of each half beside a separator
constexpr float kLookAhead = 12.0f;      // how far ahead a separator is noticed
// An error of 0.5 units asks for 30 pixels of drag; Race caps the drag at 100 pixels, reached at
// about 1.67 units.
constexpr float kPixelsPerUnit = 60.0f;  // finger travel for each unit of lane error
constexpr float kFingerSpeed = 30.0f;    // pixels per frame at most

}  // namespace

void AutoplayDriver::OnFrame() {
    VyxLevelBehaviour* level = RaceLevel::CurrentAs<VyxLevelBehaviour>();
    if (!level) return;
    float dt = platform::Time::unscaledDeltaTime();
    GamePhaseType phase = level->GamePhase();
    // _phase starts empty, so the first frame with a level also counts as a change and sets up the
    // timer and _standsIn.
    if (_phase != phase) {
        _phase = phase;
        _phaseTime = 0;
        _standsIn = !SceneOwns(phase);
    } else {
        _phaseTime += dt;
    }
    switch (phase) {
        case GamePhaseType::Painting:
            StandIn(*level, PaintingSeconds);
            break;
        case GamePhaseType::PreparingToRun:
            StandIn(*level, PreparingSeconds);
            break;
        case GamePhaseType::CountDown:
            StandIn(*level, CountDownSeconds);
            break;
        case GamePhaseType::Running:
            Race(dt);
            break;
        case GamePhaseType::Finished:
            // The race's finger must go up before ClaimReward overwrites _finger with the button's
            // position.
            if (_holding) Release();
            ClaimReward(dt);
            break;
    }
}

bool AutoplayDriver::SceneOwns(GamePhaseType phase) {
    platform::Engine* engine = platform::Engine::Current();
    // With no engine there is no scene to search, so no owner is reported.
    if (!engine) return false;
    const platform::Scene& scene = engine->scene();
    switch (phase) {
        case GamePhaseType::Painting:
            return !scene.FindAll<PaintingAutoplay>(true).empty();
        case GamePhaseType::PreparingToRun:
            return !scene.FindAll<PaintedTextureBehaviour>(true).empty();
        case GamePhaseType::CountDown:
            return !scene.FindAll<Game::Scripts::UI::RunnerElement>(true).empty();
        // Only a runner reaching the finish ends the race; the game loop takes it from there.
        case GamePhaseType::Running:
        case GamePhaseType::Finished:
            return true;
    }
    return true;
}

void AutoplayDriver::StandIn(VyxLevelBehaviour& level, float seconds) {
    if (!_standsIn || _phaseTime < seconds) return;
    // Cleared before the call, so the driver completes a phase at most once even if the level
    // stays in it; the next phase change sets it again.
    _standsIn = false;
    level.CompleteGamePhase(*_phase);
}

void AutoplayDriver::ClaimReward(float dt) {
    // The game-over screen's claim button, tapped once it takes clicks: a press, then a release
    // on a later frame.
    _claimWait += dt;
    // Handled before the button is looked up again, so the release lands where the press did even
    // if the button has gone by then. Clearing the wait puts at least 0.3 seconds before another
    // press.
    if (_claimPressed) {
        platform::Input::Inject(platform::PointerSample{platform::PointerPhase::Up, _finger, 0});
        _claimPressed = false;
        _claimWait = 0;
        return;
    }
    if (_claimWait < 0.3f) return;
    if (auto claim = autoplay::ScreensAutoplay::ClaimButtonCentre()) {
        _finger = *claim;
        platform::Input::Inject(platform::PointerSample{platform::PointerPhase::Down, _finger, 0});
        _claimPressed = true;
    }
}

PlayerBehaviour* AutoplayDriver::Player() {
    if (!_player) {
        auto* engine = platform::Engine::Current();
        _player = engine ? engine->scene().FindFirst<PlayerBehaviour>() : nullptr;
    }
    return _player.Get();
}

std::optional<float> AutoplayDriver::TargetLane() {
    PlayerBehaviour* player = Player();
    if (!player) return std::nullopt;
    const platform::Transform& t = player->transform();
    static const platform::LayerMask walls = platform::LayerMask::GetMask({"Wall"});
    // Side walls run along the track, so whatever a ray straight ahead meets is a divider.
    auto hit = platform::Physics::Raycast(t.Position() + Vector3(0, 0.5f, 0), t.Forward(), kLookAhead, walls);
    if (!hit) return std::nullopt;
    // The runner keeps to the side it is already on: with the divider at 0.5, a runner at 0.7 aims
    // for 2.1 and one at 0.2 for -1.1. Exactly in line with it, the runner goes to the higher x.
    float x = t.Position().x;
    float dividerX = hit->point.x;
    return x >= dividerX ? dividerX + kLaneX : dividerX - kLaneX;
}

void AutoplayDriver::Race(float dt) {
    const Vector2 home(platform::Screen::width() * 0.5f, platform::Screen::height() * 0.3f);
    if (!_holding) {
        _releasedFor += dt;
        // The first press waits for FirstPressDelay; later ones only for the 0.05 second gap since
        // Release. Each starts from the middle of the screen's width, which leaves room to drag
        // either way.
        if (_phaseTime >= FirstPressDelay && _releasedFor >= 0.05f) Press(home);
        return;
    }
    PlayerBehaviour* player = Player();
    if (!player) return;
    std::optional<float> lane = TargetLane();
    // With no separator ahead the error is zero, so the branch below ends any drag still going.
    float error = lane ? *lane - player->transform().Position().x : 0.0f;
    if (std::fabs(error) < 0.25f) {
        // On line: a steering finger lets go and presses again, which zeroes the input.
        if (_dragging) Release();
        return;
    }
    // An error of 1.6 units gives 96 pixels; 2 units would give 120 and is cut to 100.
    float wanted = std::clamp(error * kPixelsPerUnit, -100.0f, 100.0f);
    // The opposite way needs a fresh press (turning the finger back would first re-anchor).
    if (_dragging && (wanted > 0) != (_finger.x > _pressX)) {
        Release();
        return;
    }
    float targetX = _pressX + (wanted > 0 ? std::max(wanted, 12.0f) : std::min(wanted, -12.0f));
    // A finger moves outward only while steering one way.
    float step = std::clamp(targetX - _finger.x, -kFingerSpeed, kFingerSpeed);
    // Pressed at 300 with 96 wanted, the finger goes to 330, 360, 390 and 396. As the runner
    // closes in, the target falls back behind the finger and the step changes sign; the finger
    // then stays put until the error is small enough for a release.
    if ((wanted > 0 && step > 0) || (wanted < 0 && step < 0)) MoveTo({_finger.x + step, _finger.y});
}

void AutoplayDriver::Press(Vector2 at) {
    platform::Input::Inject(platform::PointerSample{platform::PointerPhase::Down, at});
    _holding = true;
    _dragging = false;
    // Drags are measured from this x, both for the target and for telling which way the finger is
    // steering.
    _pressX = at.x;
    _finger = at;
}

void AutoplayDriver::MoveTo(Vector2 at) {
    platform::Input::Inject(platform::PointerSample{platform::PointerPhase::Move, at});
    _finger = at;
    _dragging = true;
}

void AutoplayDriver::Release() {
    platform::Input::Inject(platform::PointerSample{platform::PointerPhase::Up, _finger});
    _holding = false;
    _dragging = false;
    _releasedFor = 0;
}

AutoplayDriver& AddAutoplayDriver() {
    auto* engine = platform::Engine::Current();
    if (engine && !engine->scene().FindFirst<::Game::Scripts::Helpers::InputController>())
        ::Game::Scripts::Helpers::CreateInputCatcher();
    platform::GameObject& go = platform::GameObject::Create("AutoplayDriver");
    return go.AddComponent<AutoplayDriver>();
}

AutoplayDriver& AddAutoplay() {
    AutoplayDriver& driver = AddAutoplayDriver();
    // SceneOwns looks for this component when the driver first sees the painting phase, so it has
    // to be in the scene by then or the driver would end the phase on its own timer.
    AddPaintingAutoplay();
    return driver;
}

}  // namespace game
