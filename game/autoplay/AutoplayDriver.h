#pragma once

#include <optional>

#include "game/core/GamePhaseType.h"
#include "platform/core/Object.h"
#include "platform/math/Math.h"
#include "platform/scene/Component.h"

namespace platform {
class GameObject;
}

namespace CpiTemplate::Game::Scripts::Behaviours {
class PlayerBehaviour;
class VyxLevelBehaviour;
}  // namespace CpiTemplate::Game::Scripts::Behaviours

namespace game {

// A built-in player for --autoplay: watches the level's phase and the player's runner and drives
// the runner through the same pointer samples a person's finger makes (platform::Input::Inject):
// press and hold to run, horizontal drags to pick a side of a separator ahead, release and press
// again to stop steering. All its timing is real time (the race freezes the game clock until the
// first touch).
//
// Each phase before the race has one owner that ends it: the painting autoplay (through the HUD's
// run button), the player's skin reveal and the HUD countdown. In scenes that lack an owner
// (benchmarks, tools) the driver stands in for it and ends that phase after the given seconds.
class AutoplayDriver : public platform::Component {
public:
    float PaintingSeconds = 1.0f;
    float PreparingSeconds = 1.0f;
    float CountDownSeconds = 3.0f;

    // Delay between the start of the race and the first press.
    float FirstPressDelay = 0.3f;

    bool IsHolding() const { return _holding; }
    // Whether the scene has a component that ends `phase`; the driver stands in where it has not.
    static bool SceneOwns(CpiTemplate::Game::Scripts::Behaviours::GamePhaseType phase);

    void OnFrame() override;
    std::string TypeName() const override { return "AutoplayDriver"; }

private:
    void Race(float dt);
    void ClaimReward(float dt);
    void Press(platform::Vector2 at);
    void MoveTo(platform::Vector2 at);
    void Release();
    // Lane (track x) to be in, if a separator is ahead.
    std::optional<float> TargetLane();
    CpiTemplate::Game::Scripts::Behaviours::PlayerBehaviour* Player();

    void StandIn(CpiTemplate::Game::Scripts::Behaviours::VyxLevelBehaviour& level, float seconds);

    std::optional<CpiTemplate::Game::Scripts::Behaviours::GamePhaseType> _phase;
    float _phaseTime = 0;
    bool _standsIn = false;
    bool _holding = false;
    bool _dragging = false;
    float _pressX = 0;
    platform::Vector2 _finger;
    float _releasedFor = 0;
    float _claimWait = 0;
    bool _claimPressed = false;
    platform::Ref<CpiTemplate::Game::Scripts::Behaviours::PlayerBehaviour> _player;
};

// Adds the driver on its own object in the current scene; creates the input catcher when the
// scene has no InputController yet.
AutoplayDriver& AddAutoplayDriver();

// The whole built-in player of --autoplay: the painting autoplay and the driver.
AutoplayDriver& AddAutoplay();

}  // namespace game
