/*
 * Connects the player's runner to touch input and measures its progress to the finish. Pressing
 * and lifting resume and pause the current state during the running phase, while drags become a
 * sideways value from -1 to 1 in _diffX. The bots' creation and teardown hooks are here too.
 */
#include "game/characters/PlayerBehaviour.h"

#include <algorithm>

#include "game/characters/BotBehaviour.h"
#include "game/characters/InputController.h"
#include "game/characters/RaceLevel.h"
#include "game/characters/states/CharacterStateBehaviour.h"
#include "platform/scene/Transform.h"

namespace CpiTemplate::Game::Scripts::Behaviours {

using ::Game::Scripts::Helpers::InputController;

namespace {
void Drop(platform::ScopedConnection& connection) { connection.Disconnect(); }

// False as well when no level is published.
bool RaceRunning() {
    IRaceLevel* level = RaceLevel::Current();
    return level && level->GamePhase() == GamePhaseType::Running;
}
}  // namespace

void PlayerBehaviour::OnCreate() {
    CharacterBehaviour::OnCreate();
    RegisterEvents();
}

void PlayerBehaviour::OnDestroyed() {
    CharacterBehaviour::OnDestroyed();
    UnregisterEvents();
}

// Old connections are dropped first, so a repeated call cannot make one touch run a handler twice.
void PlayerBehaviour::RegisterEvents() {
    CharacterBehaviour::RegisterEvents();
    Drop(_pointerDownConnection);
    Drop(_draggingConnection);
    Drop(_pointerUpConnection);
    _pointerDownConnection = InputController::PointerDown.Subscribe([this](platform::Vector2 p) { OnPointerDown(p); });
    _draggingConnection =
        InputController::Dragging.Subscribe([this](platform::Vector2 p, platform::Vector2 d) { OnDragging(p, d); });
    _pointerUpConnection = InputController::PointerUp.Subscribe([this] { OnPointerUp(); });
}

void PlayerBehaviour::UnregisterEvents() {
    CharacterBehaviour::UnregisterEvents();
    Drop(_pointerDownConnection);
    Drop(_draggingConnection);
    Drop(_pointerUpConnection);
}

void PlayerBehaviour::OnPhysicsStep() {
    // The base step comes first, so the distance is measured after it. Without a level or finish,
    // the last distance is kept.
    CharacterBehaviour::OnPhysicsStep();
    if (!IsRunning()) return;
    IRaceLevel* level = RaceLevel::Current();
    platform::Transform* finish = level ? level->FinishTransform() : nullptr;
    if (!finish) return;
    _remainingDistance = platform::Vector3::Distance(finish->Position(), transform().Position());
    // The check avoids dividing by zero. With length 100, 25 remaining gives 0.75 and 110
    // remaining gives -0.1.
    if (level->LevelLength() > 0) RaceProgressChanged.Raise(1 - _remainingDistance / level->LevelLength());
}

// Outside the running phase a touch still sets the steering anchor and ends the hints, but resumes
// nothing.
void PlayerBehaviour::OnPointerDown(platform::Vector2 screenPosition) {
    if (RaceRunning()) CurrentState()->ResumeState();
    _diffX = 0;
    _firstInputPos = _lastInputPos = screenPosition;
    _tutorials.StopActive();
}

void PlayerBehaviour::OnPointerUp() {
    if (RaceRunning()) CurrentState()->PauseState();
    _diffX = 0;
}

void PlayerBehaviour::OnDragging(platform::Vector2 position, platform::Vector2 delta) {
    if (!IsRunning()) return;
    // With the anchor at 200 and a threshold of 100, x = 350 gives 1.5, stored unclamped but
    // steering at 1. Moving back to 340 gives 1.4, which counts as turning back and moves the
    // anchor to 340; x = 330 then steers at -0.1. Comparing clamped values would miss that turn.
    float d = (position.x - _firstInputPos.x) / _rotationThreshold;
    bool turnedBack =
        (position.x > _firstInputPos.x && d < _lastDiffX) || (position.x < _firstInputPos.x && d > _lastDiffX);
    bool still = (position - _lastInputPos).sqrMagnitude() < 9.9999994E-11f;
    if (turnedBack || still) _firstInputPos = position;
    _lastDiffX = d;
    _diffX = std::clamp(d, -1.0f, 1.0f);
    _lastInputPos = position;
}

// --- Bots

void BotBehaviour::OnCreate() {
    CharacterBehaviour::OnCreate();
    RegisterEvents();
}

void BotBehaviour::OnDestroyed() { UnregisterEvents(); }

}  // namespace CpiTemplate::Game::Scripts::Behaviours
