#pragma once

#include <string>

#include "platform/scene/Layers.h"

namespace CpiTemplate::Game::Scripts::Behaviours {
class CharacterBehaviour;
}

namespace CpiTemplate::Game::Scripts::Behaviours::States {

using Runner = ::CpiTemplate::Game::Scripts::Behaviours::CharacterBehaviour;

// One state of a runner: how it moves each physics step, which animation plays, which wall
// layer its side rays see, and what pausing does. The pause flag is kept across exit and entry.
class CharacterStateBehaviour {
public:
    virtual ~CharacterStateBehaviour() = default;

    // The owning runner, set by the runner at creation.
    Runner* CharacterBehaviour = nullptr;
    bool IsPaused = false;

    virtual std::string StateName() const = 0;
    virtual void EnterState() {}
    virtual void PauseState() {}
    virtual void ResumeState() {}
    // Each physics step while not paused.
    virtual void OnUpdate() {}
    virtual void ExitState() {}

    // Copies this state's side-ray mask into the runner's SideRayMask.
    void SetSideRayLayerMask();

protected:
    // The "Wall" layer unless a state sees another.
    virtual platform::LayerMask SideRayLayerMask() const;

    static platform::LayerMask WallMask();
    static platform::LayerMask ClimbWallMask();
    // Fixed step time of the physics step being run.
    static float StepTime();
};

}  // namespace CpiTemplate::Game::Scripts::Behaviours::States
