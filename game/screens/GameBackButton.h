#pragma once

#include <string>

#include "kit/navigation/EscapeButton.h"
#include "platform/core/Object.h"
#include "platform/scene/Component.h"

namespace Game::Scripts::Controllers {
class PaintingController;
}

namespace Game::Scripts::UI {

class PaintingElement;

// The game's back button while a level is painted: in a zoomed canvas it presses DONE, on the
// board it opens the settings popup. Anywhere else (a popup shown, the race, the game-over
// screen) it leaves the press to the kit's navigation rule.
class GameBackButton : public platform::Component, public ZephyrNavigation::IBackButtonHandler {
public:
    // Scene data.
    platform::Ref<PaintingElement> _paintingElement;
    platform::Ref<Controllers::PaintingController> _paintingController;

    bool HandleBackButton() override;
    std::string TypeName() const override { return "GameBackButton"; }
};

}  // namespace Game::Scripts::UI
