/*
 * Runs the countdown that leads into the race. The CountDown phase shows the object and starts a
 * looping pulse; Tick runs at the end of each pulse, moves the number on and, at "GO!", completes
 * the phase on the level. Painting and Finished stop the sequence and hide the object. Fill stands
 * apart and just passes its amount to the race bar.
 */
#include "game/screens/RunnerElement.h"

#include "platform/scene/GameObject.h"

#include <string>

#include "game/characters/RaceLevel.h"
#include "game/loop/VyxLevelBehaviour.h"
#include "game/screens/ProgressBarElement.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTweens.h"

namespace Game::Scripts::UI {

using CpiTemplate::Game::Scripts::Behaviours::GamePhaseType;
using CpiTemplate::Game::Scripts::Behaviours::RaceLevel;
using CpiTemplate::Game::Scripts::Behaviours::VyxLevelBehaviour;

void RunnerElement::OnCreate() {
    // The element starts hidden yet must still hear phases, since it is the CountDown event that
    // shows it.
    gameObject().SetActive(false);
    platform::Ref<RunnerElement> self = this;
    _phaseConnection = VyxLevelBehaviour::OnGamePhaseChanged.Subscribe([self](GamePhaseType phase) {
        if (auto* e = self.Get()) e->OnPhaseChanged(phase);
    });
    if (auto* text = _countdownText.Get()) text->gameObject().SetActive(false);
}

void RunnerElement::OnDestroyed() {
    _phaseConnection.Disconnect();
    _countdown.Kill();
}

void RunnerElement::Fill(float amount) {
    if (auto* bar = _runnerProgressBarElement.Get()) bar->Fill(amount);
}

void RunnerElement::OnPhaseChanged(GamePhaseType phase) {
    if (phase == GamePhaseType::Painting || phase == GamePhaseType::Finished) {
        StopCountdown();
        gameObject().SetActive(false);
    } else if (phase == GamePhaseType::CountDown) {
        gameObject().SetActive(true);
        StartCountdown();
    }
}

void RunnerElement::StopCountdown() {
    if (!_countdown.IsActive()) return;
    _countdown.Kill();
    // A kill in mid-pulse leaves the text enlarged. StartCountdown stops the old run before it
    // reads the base scale, so without this the enlarged size would become the new base.
    if (auto* text = _countdownText.Get()) text->transform().SetLocalScale(_textScale);
}

void RunnerElement::StartCountdown() {
    StopCountdown();
    platform::Text* text = _countdownText.Get();
    if (!text) return;
    _countdownCurrentValue = _countdownStartValue;
    _textScale = text->transform().LocalScale();
    text->SetText(std::to_string(_countdownStartValue));
    text->gameObject().SetActive(true);
    CountdownShown.Raise(_countdownStartValue);

    auto& rect = platform::RectTransform::Of(text->gameObject());
    // 0.5 s out and 0.5 s back, so a number lasts one second.
    platform::Tween pulse = platform::DOScale(rect, _textScale * PulseScale, PulseHalfTime)
                                .SetEase(platform::Ease::Linear)
                                .SetLoops(2, platform::LoopType::Yoyo);
    platform::Ref<RunnerElement> self = this;
    // One loop per number and one for "GO!": a start of 3 gives four loops.
    _countdown = platform::Sequence::Create()
                     .Append(pulse)
                     .SetLoops(_countdownStartValue + 1, platform::LoopType::Restart)
                     .SetLink(gameObject().LifeToken())
                     .OnStepComplete([self] {
                         if (auto* e = self.Get()) e->Tick();
                     });
}

void RunnerElement::Tick() {
    platform::Text* text = _countdownText.Get();
    const int v = _countdownCurrentValue;
    // Stepped before the events below, so a listener that reads CountdownCurrentValue sees the
    // number being raised.
    _countdownCurrentValue = v - 1;
    // From 3 the ticks show 2, then 1, then "GO!" with the phase completed, and the fourth hides
    // the text. The start value must be at least 1: a start of 0 goes straight to hiding and
    // leaves the phase open.
    if (v == 1) {
        if (text) text->SetText("GO!");
        CountdownShown.Raise(0);
        if (VyxLevelBehaviour* level = RaceLevel::CurrentAs<VyxLevelBehaviour>())
            level->CompleteGamePhase(GamePhaseType::CountDown);
    } else if (_countdownCurrentValue <= 0) {
        if (text) text->gameObject().SetActive(false);
    } else if (text) {
        text->SetText(std::to_string(_countdownCurrentValue));
        CountdownShown.Raise(_countdownCurrentValue);
    }
}

}  // namespace Game::Scripts::UI
