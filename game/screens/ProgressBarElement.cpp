/*
 * Drives one bar in two ways: game events switch its object on and off, and callers set or tween
 * its fill. The scene flag read at creation picks the event, a change of painted part or a change
 * of game phase. Both ways of setting the fill first kill the image's running tween, so the latest
 * call decides the result.
 */
#include "game/screens/ProgressBarElement.h"

#include "platform/scene/GameObject.h"

#include "game/loop/VyxLevelBehaviour.h"
#include "game/painting/PaintingController.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/UiTweens.h"

namespace Game::Scripts::UI {

using Controllers::PaintingController;
using CpiTemplate::Game::Scripts::Behaviours::BodyPartType;
using CpiTemplate::Game::Scripts::Behaviours::GamePhaseType;
using CpiTemplate::Game::Scripts::Behaviours::VyxLevelBehaviour;

void ProgressBarElement::OnCreate() {
    platform::Ref<ProgressBarElement> self = this;
    if (_hideAfterAwake) {
        _connection = PaintingController::OnCurrentPaintingBodyPartChanged.Subscribe([self](BodyPartType part) {
            if (auto* bar = self.Get()) bar->gameObject().SetActive(part != BodyPartType::None);
        });
        // Hidden by hand, since the handler runs only when a part change is raised.
        gameObject().SetActive(false);
    } else {
        _connection = VyxLevelBehaviour::OnGamePhaseChanged.Subscribe([self](GamePhaseType phase) {
            if (auto* bar = self.Get()) bar->gameObject().SetActive(phase == GamePhaseType::Running);
        });
    }
}

void ProgressBarElement::OnDestroyed() { _connection.Disconnect(); }

void ProgressBarElement::Initialize() { FillwithoutAnimation(); }

void ProgressBarElement::FillwithoutAnimation() {
    platform::Image* image = _fillImage.Get();
    if (!image) return;
    // A Fill still under way would otherwise keep writing over this 0.
    platform::Tweens::Kill(image);
    image->SetFillAmount(0);
}

void ProgressBarElement::Fill(float amount) {
    platform::Image* image = _fillImage.Get();
    if (!image) return;
    platform::Tweens::Kill(image);
    platform::DOFillAmount(*image, amount, FillTime);
}

}  // namespace Game::Scripts::UI
