#pragma once

#include <optional>

#include "platform/math/Vector.h"

namespace game::autoplay {

// Where the autoplay presses the game screens' real buttons: screen centres in pixels (origin
// bottom left, as pointer samples take them), or none while that button cannot take a click
// (hidden, not interactable, or its panel closed). A press is a Down then an Up sample at the
// point, injected through platform::Input::Inject; the button clicks on the Up.
struct ScreensAutoplay {
    // The HUD's run button (shown after ink was used on a canvas and the canvas was left).
    static std::optional<platform::Vector2> RunButtonCentre();
    // The game-over screen's claim button once it is interactive (after its drop-in, ~0.6 s).
    static std::optional<platform::Vector2> ClaimButtonCentre();
    // The game-over screen's reject button (only with adverts on).
    static std::optional<platform::Vector2> RejectButtonCentre();
    // The HUD's done button (while a canvas is selected).
    static std::optional<platform::Vector2> DoneButtonCentre();
};

}  // namespace game::autoplay
