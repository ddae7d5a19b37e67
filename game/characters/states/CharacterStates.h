#pragma once

#include "game/characters/states/CharacterStateBehaviour.h"
#include "platform/core/Event.h"

namespace CpiTemplate::Game::Scripts::Behaviours::States {

// Standing still: the state outside the race and between obstacles.
class EmptyStateBehaviour : public CharacterStateBehaviour {
public:
    std::string StateName() const override { return "EmptyState"; }
    void EnterState() override;
};

// Plain running, fitted 0.2 above the ground; a pause shows the idle animation.
class RunStateBehaviour : public CharacterStateBehaviour {
public:
    std::string StateName() const override { return "RunState"; }
    void EnterState() override;
    void PauseState() override;
    void ResumeState() override;
    void OnUpdate() override;
    void ExitState() override;
};

// Base of the states whose pause freezes the animation in place.
class FreezingStateBehaviour : public CharacterStateBehaviour {
public:
    void PauseState() override;
    void ResumeState() override;
};

// Swimming 1.7 below the water surface.
class SwimStateBehaviour : public FreezingStateBehaviour {
public:
    std::string StateName() const override { return "SwimState"; }
    void EnterState() override;
    void OnUpdate() override;
    void ExitState() override;
};

// Climbing straight up the runner's own up axis; the side rays see the climbing wall.
class ClimbStateBehaviour : public FreezingStateBehaviour {
public:
    // Raised while the state is being left, before the climbing animation stops.
    platform::Event<> OnExitState;

    std::string StateName() const override { return "ClimbState"; }
    void EnterState() override;
    void OnUpdate() override;
    void ExitState() override;

protected:
    platform::LayerMask SideRayLayerMask() const override;
};

// Hanging from the lift line, fitted 0.2 above the ground.
class LiftStateBehaviour : public FreezingStateBehaviour {
public:
    std::string StateName() const override { return "LiftState"; }
    void EnterState() override;
    void OnUpdate() override;
    void ExitState() override;
};

// Punching a brick wall: no movement; the blows come from the animation.
class HitStateBehaviour : public FreezingStateBehaviour {
public:
    std::string StateName() const override { return "HitState"; }
    void EnterState() override;
    void ExitState() override;
};

}  // namespace CpiTemplate::Game::Scripts::Behaviours::States
