/*
 * Runs a hint as a small state machine: Animate shows it and stores the completion, OnFinish only
 * sets a flag, and OnFrame later sees the flag, hides the hint and runs the completion.
 */
#include "game/screens/TutorialBase.h"

#include "platform/scene/GameObject.h"

#include "platform/tween/Tweens.h"

namespace Game::Scripts::Tutorials {

void TutorialBase::Animate(std::function<void()> onComplete, const std::string& text, float speedMultiplier) {
    IsClicked = false;
    gameObject().SetActive(true);
    SpeedMultiplier = speedMultiplier;
    if (!text.empty())
        if (auto* label = Text.Get()) label->SetText(text);
    _onComplete = std::move(onComplete);
    _waiting = true;
}

void TutorialBase::OnFrame() {
    // The wait for IsClicked, checked once per frame while the hint shows.
    if (!_waiting || !IsClicked) return;
    // State is cleared and the object hidden before the completion runs, so the completion may
    // start this hint again.
    _waiting = false;
    gameObject().SetActive(false);
    if (auto* hand = HandImage.Get()) platform::Tweens::Kill(hand, true);
    if (auto done = std::move(_onComplete)) done();
}

void TutorialBase::OnFinish() { IsClicked = true; }

}  // namespace Game::Scripts::Tutorials
