#pragma once

#include <string>

#include "platform/core/Event.h"
#include "platform/scene/Component.h"

namespace ZephyrNavigation {

// The back-button rule: a popup with a close button closes; then any panel other than the main
// menu changes to "MainMenuPanel"; on the main menu two presses less than 1000 ms apart (UTC)
// quit the application.
void HandleEscapeButton();

// Runs HandleEscapeButton on every press of the platform's back button (Escape on the desktop)
// while it is active.
class EscapeButtonListener : public platform::Component {
public:
    void OnActivated() override;
    void OnDeactivated() override;
    std::string TypeName() const override { return "EscapeButtonListener"; }

private:
    platform::ScopedConnection _pressed;
};

}  // namespace ZephyrNavigation
