#pragma once

#include "game/characters/CharacterBehaviour.h"
#include "game/core/ITutorialPlayer.h"
#include "platform/math/Math.h"

namespace CpiTemplate::Game::Scripts::Behaviours {

// The player's runner: runs while the finger is down (lifting it pauses the current state) and
// steers by horizontal drags measured from an anchor that jumps to the finger whenever the
// finger turns back toward it, so a reversal steers the other way at once.
class PlayerBehaviour : public CharacterBehaviour {
public:
    // The painted-texture component on this runner (scene data, set by the skin layer).
    platform::Ref<platform::Component> _paintedTextureBehaviour;
    platform::Component* PaintedTextureBehaviour() const { return _paintedTextureBehaviour.Get(); }
    // The hints the player's touch ends (scene data).
    ::Game::Scripts::TutorialPlayerRef _tutorials;

    bool IsPlayer() const override { return true; }
    float DiffX() const { return _diffX; }
    platform::Vector2 FirstInputPos() const { return _firstInputPos; }
    float RemainingDistance() const { return _remainingDistance; }
    // Every physics step while running: the share of the track covered (1 - remaining distance /
    // level length, not clamped).
    platform::Event<float> RaceProgressChanged;

    void OnCreate() override;
    void OnPhysicsStep() override;
    void OnDestroyed() override;
    std::string TypeName() const override { return "PlayerBehaviour"; }

    // The input handlers (subscribed to the input controller's events).
    void OnPointerDown(platform::Vector2 screenPosition);
    void OnPointerUp();
    void OnDragging(platform::Vector2 position, platform::Vector2 delta);

protected:
    void RegisterEvents() override;
    void UnregisterEvents() override;

private:
    platform::Vector2 _firstInputPos;
    platform::Vector2 _lastInputPos;
    float _lastDiffX = 0;
    float _remainingDistance = 0;
    platform::ScopedConnection _pointerDownConnection;
    platform::ScopedConnection _draggingConnection;
    platform::ScopedConnection _pointerUpConnection;
};

}  // namespace CpiTemplate::Game::Scripts::Behaviours
