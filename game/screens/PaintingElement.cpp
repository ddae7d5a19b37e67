/*
 * Links the painting buttons, texts and bar to the game. OnCreate subscribes to the phase and body
 * part events, wires the buttons, fills in the values and registers the panel with the painting
 * controller found in the scene. After that the phase event decides whether the panel is visible,
 * and the body part event sets the run, refresh and settings buttons. The upgrade and income
 * buttons only raise events and refresh the texts, so the purchase itself is up to a listener.
 */
#include "game/screens/PaintingElement.h"

#include "platform/scene/GameObject.h"

#include <string>

#include "game/characters/RaceLevel.h"
#include "game/data/GameConfig.h"
#include "game/data/PlayerData.h"
#include "game/loop/VyxLevelBehaviour.h"
#include "game/painting/PaintingController.h"
#include "game/screens/LevelInfoMapElement.h"
#include "game/screens/ProgressBarElement.h"
#include "game/screens/SettingsPopup.h"
#include "kit/stats/PlayerStats.h"
#include "platform/scene/Engine.h"

namespace Game::Scripts::UI {

using Controllers::PaintingController;
using CpiTemplate::Game::Scripts::Behaviours::BodyPartType;
using CpiTemplate::Game::Scripts::Behaviours::GamePhaseType;
using CpiTemplate::Game::Scripts::Behaviours::RaceLevel;
using CpiTemplate::Game::Scripts::Behaviours::VyxLevelBehaviour;
using Models::PlayerData;

namespace {
void SetShown(const platform::Ref<platform::Button>& button, bool on) {
    if (platform::Button* b = button.Get()) b->gameObject().SetActive(on);
}
}  // namespace

void PaintingElement::OnCreate() {
    platform::Ref<PaintingElement> self = this;
    _phaseConnection = VyxLevelBehaviour::OnGamePhaseChanged.Subscribe([self](GamePhaseType phase) {
        if (auto* e = self.Get()) e->OnPhaseChanged(phase);
    });
    _bodyPartConnection = PaintingController::OnCurrentPaintingBodyPartChanged.Subscribe([self](BodyPartType part) {
        if (auto* e = self.Get()) e->OnBodyPartChanged(part);
    });
    // Wires one button and skips an unset one. The click handler captures self and not this, so it
    // looks the element up on each click and does nothing once it is gone.
    auto connect = [this, self](const platform::Ref<platform::Button>& button,
                                const std::function<void(PaintingElement&)>& action) {
        if (platform::Button* b = button.Get())
            _clickConnections.emplace_back(b->onClick.Subscribe([self, action] {
                if (auto* e = self.Get()) action(*e);
            }));
    };
    connect(_doneButton, [](PaintingElement& e) { e.OnDoneButtonClicked.Raise(); });
    connect(_refreshButton, [](PaintingElement& e) { e.OnRefreshButtonClicked.Raise(); });
    connect(_upgradeButton, [](PaintingElement& e) {
        e.OnUpgradeButtonClicked.Raise();
        // Runs after the raise, so the texts show the coins and level that a listener has changed
        // during it.
        e.UpdateValues();
    });
    connect(_incomeButton, [](PaintingElement& e) {
        e.OnIncomeButtonClicked.Raise();
        e.UpdateValues();
    });
    connect(_runButton, [](PaintingElement& e) { e.OnRunButtonClicked(); });
    connect(_settingsButton, [](PaintingElement&) { OpenSettingsPopup(); });
    UpdateValues();
    // The painting controller listens to these controls.
    if (platform::Engine* engine = platform::Engine::Current())
        if (auto* controller = engine->scene().FindFirst<PaintingController>()) controller->SetPaintingPanel(this);
}

void PaintingElement::OnDestroyed() {
    _phaseConnection.Disconnect();
    _bodyPartConnection.Disconnect();
    // Dropping the scoped connections ends the click subscriptions.
    _clickConnections.clear();
}

void PaintingElement::OnRunButtonClicked() {
    // With no current level of this type the click does nothing.
    if (VyxLevelBehaviour* level = RaceLevel::CurrentAs<VyxLevelBehaviour>())
        level->CompleteGamePhase(GamePhaseType::Painting);
}

void PaintingElement::UpdateValues() {
    // Before the player's stats are loaded there is nothing to show yet.
    if (!Plugins::KorStats::PlayerStats::Table()) return;
    PlayerData& player = PlayerData::Instance();
    const int ink = player.InkUpgradeLevel();
    const int income = player.IncomeUpgradeLevel();
    // The price is proportional to the current level: with a multiplier of 100, level 3 would cost
    // 300. The level is widened first so that the product is computed in 64 bits.
    const int64_t inkPrice = static_cast<int64_t>(ink) * GameConfig::RequiredCoinMultiplier;
    const int64_t incomePrice = static_cast<int64_t>(income) * GameConfig::RequiredCoinMultiplier;
    const int64_t coins = player.CurrencyAmount();
    if (auto* t = _requiredCoinInkAmountTxt.Get()) t->SetText(std::to_string(inkPrice));
    if (auto* t = _requiredCoinIncomeAmountTxt.Get()) t->SetText(std::to_string(incomePrice));
    if (auto* t = _inkUpgradeLevelTxt.Get()) t->SetText("Level " + std::to_string(ink));
    if (auto* t = _incomeUpgradeLevelTxt.Get()) t->SetText("Level " + std::to_string(income));
    // The difference of two totals, so only the next level's gain is shown: totals of 200 now and
    // 300 next give "+100".
    if (auto* t = _incomeNextBonusTxt.Get())
        t->SetText("+" + std::to_string(GameConfig::IncomeBonus(income + 1) - GameConfig::IncomeBonus(income)));
    // Holding exactly the price is enough to buy.
    if (auto* b = _upgradeButton.Get()) b->SetInteractable(coins >= inkPrice);
    if (auto* b = _incomeButton.Get()) b->SetInteractable(coins >= incomePrice);
}

void PaintingElement::OnPhaseChanged(GamePhaseType phase) {
    // The phase subscription stays while the panel is inactive; without it the panel could not
    // show itself when painting starts again.
    gameObject().SetActive(phase == GamePhaseType::Painting);
    if (phase != GamePhaseType::Painting) return;
    // Clears what the previous painting phase left behind. The run button comes back through
    // OnBodyPartChanged once ink has been used.
    ToggleRunButton(false);
    ToggleRefreshButton(false);
    SetShown(_settingsButton, true);
    UpdateValues();
}

void PaintingElement::OnBodyPartChanged(BodyPartType part) {
    SetShown(_settingsButton, part == BodyPartType::None);
    // Back on the board with ink used, the player may run, and the refresh button keeps its state.
    // Selecting a part, or returning without having used ink, hides both buttons.
    if (part == BodyPartType::None && IsInkUsed()) {
        ToggleRunButton(true);
        return;
    }
    ToggleRunButton(false);
    ToggleRefreshButton(false);
}

bool PaintingElement::IsInkUsed() const {
    // A source that is set wins over the controller. Otherwise the controller is looked up on each
    // call, and with no engine or controller the answer is false, which keeps the run button
    // hidden.
    if (IsInkUsedSource) return IsInkUsedSource();
    platform::Engine* engine = platform::Engine::Current();
    auto* controller = engine ? engine->scene().FindFirst<PaintingController>() : nullptr;
    return controller && controller->IsInkUsed();
}

void PaintingElement::Fill(float amount) {
    if (auto* bar = _paintingProgressBarElement.Get()) bar->Fill(amount);
}

void PaintingElement::ToggleRunButton(bool on) { SetShown(_runButton, on); }
void PaintingElement::ToggleRefreshButton(bool on) { SetShown(_refreshButton, on); }

// Leaves out the run, refresh and settings buttons, which are switched separately. The map also
// shows or hides itself when the body part changes, so whichever call comes later decides.
void PaintingElement::ToggleElements(bool on) {
    if (auto* bar = _paintingProgressBarElement.Get()) bar->gameObject().SetActive(on);
    if (auto* map = _levelInfoMapElement.Get()) map->gameObject().SetActive(on);
    SetShown(_doneButton, on);
    SetShown(_upgradeButton, on);
    SetShown(_incomeButton, on);
}

}  // namespace Game::Scripts::UI
