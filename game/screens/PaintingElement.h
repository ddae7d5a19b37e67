#pragma once

#include <functional>
#include <vector>

#include "game/painting/BodyPartType.h"
#include "game/painting/PaintingPanel.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace CpiTemplate::Game::Scripts::Behaviours {
enum class GamePhaseType;
}

namespace Game::Scripts::UI {

class ProgressBarElement;
class LevelInfoMapElement;

// The painting controls of the in-game panel: done, run, upgrade, income and refresh buttons,
// the upgrade prices and levels, the ink bar and the mini-game map. Active exactly while painting.
class PaintingElement : public PaintingPanel {
public:
    // Scene data.
    platform::Ref<platform::Button> _doneButton, _runButton, _upgradeButton, _incomeButton, _refreshButton;
    // Opens the settings popup; shown on the board, hidden while a canvas is zoomed in.
    platform::Ref<platform::Button> _settingsButton;
    platform::Ref<platform::Text> _requiredCoinInkAmountTxt, _requiredCoinIncomeAmountTxt;
    platform::Ref<platform::Text> _inkUpgradeLevelTxt, _incomeUpgradeLevelTxt;
    // What buying the next income level adds to every reward ("+100").
    platform::Ref<platform::Text> _incomeNextBonusTxt;
    platform::Ref<ProgressBarElement> _paintingProgressBarElement;
    platform::Ref<LevelInfoMapElement> _levelInfoMapElement;
    // Whether ink was used since the capacity was last restored; the painting controller's answer
    // unless set (tools and tests without one).
    std::function<bool()> IsInkUsedSource;

    void Fill(float amount) override;
    void ToggleRunButton(bool on) override;
    void ToggleRefreshButton(bool on) override;
    void ToggleElements(bool on) override;
    // Prices, levels and the purchase buttons' interactable flags from the player's data.
    void UpdateValues();

    void OnCreate() override;
    void OnDestroyed() override;
    std::string TypeName() const override { return "PaintingElement"; }

private:
    void OnPhaseChanged(CpiTemplate::Game::Scripts::Behaviours::GamePhaseType phase);
    void OnBodyPartChanged(CpiTemplate::Game::Scripts::Behaviours::BodyPartType part);
    void OnRunButtonClicked();
    bool IsInkUsed() const;

    platform::ScopedConnection _phaseConnection;
    platform::ScopedConnection _bodyPartConnection;
    std::vector<platform::ScopedConnection> _clickConnections;
};

}  // namespace Game::Scripts::UI
