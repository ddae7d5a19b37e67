#pragma once

#include <memory>

#include "kit/navigation/PanelView.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/ui/Text.h"

namespace CpiTemplate::Game::Scripts::Behaviours {
enum class GamePhaseType;
class PlayerBehaviour;
}  // namespace CpiTemplate::Game::Scripts::Behaviours

namespace Game::Scripts::UI {

class ProgressBarElement;

// The full-screen panel shown while a level is played: the level number, the painting controls,
// the countdown and the race bar.
class InGamePanel : public ZephyrNavigation::PanelView {
public:
    using ZephyrNavigation::PanelView::Open;

    // Scene data.
    platform::Ref<platform::Text> _levelText;
    platform::Ref<ProgressBarElement> _paintingProgressBarElement;
    platform::Ref<ProgressBarElement> _runnerProgressBarElement;

    void Open(std::shared_ptr<ZephyrNavigation::PanelParams> params) override;
    void OnClosed() override;

    // The race bar follows `player`'s race progress from now on.
    void ShowRaceProgressOf(CpiTemplate::Game::Scripts::Behaviours::PlayerBehaviour& player);
    // The share of the track the player has covered.
    void FillRunnerProgressbar(float fill);
    void FillPaintingProgressbar(float fill);
    void TogglePaintingUIElement(bool on);
    void ToggleRunnerUIElement(bool on);

    void OnDestroyed() override;
    std::string TypeName() const override { return "InGamePanel"; }

private:
    void OnPhaseChanged(CpiTemplate::Game::Scripts::Behaviours::GamePhaseType phase);
    static void ToggleBar(ProgressBarElement* bar, bool on);

    platform::ScopedConnection _phaseConnection;
    platform::ScopedConnection _raceProgressConnection;
};

}  // namespace Game::Scripts::UI
