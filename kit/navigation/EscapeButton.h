#pragma once

#include <string>

#include "platform/core/Event.h"
#include "platform/scene/Component.h"

namespace ZephyrNavigation {

// The back-button rule: a popup with a close button closes; then any panel other than the main
// menu changes to "MainMenuPanel"; on the main menu two presses less than 1000 ms apart (UTC)
// quit the application.
void HandleEscapeButton();

// A game's own answer to the back button, asked before the kit's rule.
class IBackButtonHandler {
public:
    virtual ~IBackButtonHandler() = default;
    // True when the press was handled and the kit's rule must not run.
    virtual bool HandleBackButton() = 0;
};

// Runs HandleEscapeButton on every press of the platform's back button (Escape on the desktop)
// while it is active, unless the handler given to it took the press.
class EscapeButtonListener : public platform::Component {
public:
    // `handler` is a component implementing IBackButtonHandler (none: the kit's rule alone);
    // once it is destroyed the kit's rule runs alone again.
    void SetHandler(platform::Component* handler) { _handler = handler; }
    void OnBackButton();

    void OnActivated() override;
    void OnDeactivated() override;
    std::string TypeName() const override { return "EscapeButtonListener"; }

private:
    platform::Ref<platform::Component> _handler;
    platform::ScopedConnection _pressed;
};

}  // namespace ZephyrNavigation
