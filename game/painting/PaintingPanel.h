#pragma once

#include "platform/core/Event.h"
#include "platform/scene/Component.h"

namespace Game::Scripts {

// What the painting controller needs of the painting controls of the in-game panel: the four
// button events it listens to and the calls it makes. The HUD's painting element derives from it.
class PaintingPanel : public platform::Component {
public:
    platform::Event<> OnDoneButtonClicked;
    platform::Event<> OnUpgradeButtonClicked;
    platform::Event<> OnIncomeButtonClicked;
    platform::Event<> OnRefreshButtonClicked;

    // The ink bar's fill, 0..1.
    virtual void Fill(float fraction) = 0;
    virtual void ToggleRunButton(bool on) = 0;
    // The ink bar, the mini-game map, the done, upgrade and income buttons together.
    virtual void ToggleElements(bool on) = 0;
    virtual void ToggleRefreshButton(bool on) = 0;
};

}  // namespace Game::Scripts
