#pragma once

#include <vector>

#include "game/screens/TutorialBase.h"
#include "platform/core/Event.h"
#include "platform/math/Vector.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Sequence.h"

namespace Game::Scripts::Tutorials {

// A tapping hand: pulses until stopped (game time).
class TapTutorial : public TutorialBase {
public:
    platform::Vector3 _initialScale{1, 1, 1};
    void Animate(std::function<void()> onComplete, const std::string& text, float speedMultiplier) override;
    std::string TypeName() const override { return "TapTutorial"; }
};

// A dragging hand along its path, in real time (it moves while the game is frozen).
class DragTutorial : public TutorialBase {
public:
    std::vector<platform::Ref<platform::GameObject>> _pathTransforms;
    void Animate(std::function<void()> onComplete, const std::string& text, float speedMultiplier) override;
    std::string TypeName() const override { return "DragTutorial"; }
};

// A holding hand with a pulsing marker; the player's first press ends it (game time).
class HoldTutorial : public TutorialBase {
public:
    platform::Ref<platform::RectTransform> holdPoint;
    platform::Vector3 _initialScale{1, 1, 1};
    void Animate(std::function<void()> onComplete, const std::string& text, float speedMultiplier) override;
    void OnDestroyed() override;
    std::string TypeName() const override { return "HoldTutorial"; }

private:
    platform::Sequence _sequence;
    platform::ScopedConnection _pointerConnection;
};

}  // namespace Game::Scripts::Tutorials
