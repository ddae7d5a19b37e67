/*
 * Shows the level number during play and drives a runner bar and a painting bar. Open writes the
 * level text and subscribes to the game phase event, and both OnClosed and OnDestroyed drop that
 * subscription. Race progress comes through a second subscription, made by ShowRaceProgressOf,
 * which feeds the runner bar.
 */
#include "game/screens/InGamePanel.h"

#include "platform/scene/GameObject.h"

#include <string>

#include "game/characters/PlayerBehaviour.h"
#include "game/data/PlayerData.h"
#include "game/loop/VyxLevelBehaviour.h"
#include "game/screens/ProgressBarElement.h"
#include "platform/scene/Transform.h"

namespace Game::Scripts::UI {

using CpiTemplate::Game::Scripts::Behaviours::GamePhaseType;
using CpiTemplate::Game::Scripts::Behaviours::VyxLevelBehaviour;

void InGamePanel::ShowRaceProgressOf(CpiTemplate::Game::Scripts::Behaviours::PlayerBehaviour& player) {
    _raceProgressConnection = player.RaceProgressChanged.Subscribe([this](float fill) { FillRunnerProgressbar(fill); });
}

// Covers a panel destroyed while still open, before OnClosed has dropped the subscription.
void InGamePanel::OnDestroyed() { _phaseConnection.Disconnect(); }

void InGamePanel::Open(std::shared_ptr<ZephyrNavigation::PanelParams> params) {
    if (auto* text = _levelText.Get())
        text->SetText("LEVEL " + std::to_string(Models::PlayerData::Instance().PlayerLevel()));
    // The event belongs to the class, not to a level object, and can outlast this panel. The
    // handler therefore holds a Ref and tests it on each call.
    platform::Ref<InGamePanel> self = this;
    _phaseConnection = VyxLevelBehaviour::OnGamePhaseChanged.Subscribe([self](GamePhaseType phase) {
        if (auto* panel = self.Get()) panel->OnPhaseChanged(phase);
    });
    PanelView::Open(std::move(params));
    // Nothing to animate in: the panel is ready as soon as it shows.
    OnOpened();
}

void InGamePanel::OnClosed() {
    PanelView::OnClosed();
    _phaseConnection.Disconnect();
}

void InGamePanel::OnPhaseChanged(GamePhaseType phase) {
    // Other phases leave the bar as it stands.
    if (phase == GamePhaseType::Running)
        if (auto* bar = _runnerProgressBarElement.Get()) bar->FillwithoutAnimation();
}

void InGamePanel::FillRunnerProgressbar(float fill) {
    if (auto* bar = _runnerProgressBarElement.Get()) bar->Fill(fill);
}

void InGamePanel::FillPaintingProgressbar(float fill) {
    if (auto* bar = _paintingProgressBarElement.Get()) bar->Fill(fill);
}

void InGamePanel::ToggleBar(ProgressBarElement* bar, bool on) {
    if (!bar) return;
    if (on) bar->Initialize();
    // The parent is switched, not the bar, so whatever else sits under that parent shows or hides
    // with it. A bar without a parent is still initialized when turned on, but its visibility
    // stays unchanged.
    if (platform::Transform* parent = bar->transform().Parent()) parent->gameObject().SetActive(on);
}

void InGamePanel::TogglePaintingUIElement(bool on) { ToggleBar(_paintingProgressBarElement.Get(), on); }
void InGamePanel::ToggleRunnerUIElement(bool on) { ToggleBar(_runnerProgressBarElement.Get(), on); }

}  // namespace Game::Scripts::UI
