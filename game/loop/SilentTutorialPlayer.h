#pragma once

#include <functional>
#include <string>

#include "game/core/ITutorialPlayer.h"
#include "platform/scene/Component.h"

namespace Game::Scripts {

// Stands in for the tutorial controller in scenes without screens: a hint is "active" with no
// visuals. Play keeps its completion (refusing a second hint while one runs) and StopActive
// finishes it, so the race still resumes on the player's first touch.
class SilentTutorialPlayer : public platform::Component, public ITutorialPlayer {
public:
    bool Play(TutorialType type, std::function<void()> onComplete, const std::string& text,
              float speedMultiplier) override;
    void StopActive() override;

    std::string TypeName() const override { return "SilentTutorialPlayer"; }

private:
    bool _active = false;
    std::function<void()> _onComplete;
};

}  // namespace Game::Scripts
