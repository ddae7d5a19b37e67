/*
 * Applies the back-button rule to the active popup and panel. The listener subscribes to the
 * platform's press event while active, offers each press to its handler and otherwise calls
 * HandleEscapeButton. The time of the last press on the main menu is kept in Nav, so it outlives a
 * listener.
 */
#include "kit/navigation/EscapeButton.h"

#include <chrono>

#include "kit/navigation/CommonContentTypes.h"
#include "kit/navigation/Nav.h"
#include "kit/navigation/NavigationClock.h"
#include "kit/navigation/PopupManager.h"
#include "platform/input/Input.h"
#include "platform/scene/Engine.h"

namespace ZephyrNavigation {

void HandleEscapeButton() {
    if (PopupManager* popups = Nav::Popup()) {
        if (PopupView* popup = popups->ActivePopupView(); popup && popup->CloseButton) popups->Close();
    }
    PanelManager* panels = Nav::Panel();
    PanelView* panel = panels ? panels->ActivePanelView() : nullptr;
    if (!panel) return;
    if (panel->ContentType != CommonContentTypes::MainMenuPanel) {
        // Without a main menu the change would close the shown panel and open nothing.
        if (panels->Definitions().ContainsKey(CommonContentTypes::MainMenuPanel))
            panels->ChangePanel(CommonContentTypes::MainMenuPanel);
        return;
    }
    const ZephyrUtils::DateTime now = NavigationUtcNow();
    // After a press at 0 ms, one at 999 ms quits; one at 1000 ms does not, but is stored as the
    // new first press, so another at 1500 ms quits.
    if (now - Nav::_lastQuitRequested < std::chrono::milliseconds(1000)) {
        platform::Engine::Get().RequestQuit();
        return;
    }
    Nav::_lastQuitRequested = now;
}

void EscapeButtonListener::OnBackButton() {
    if (auto* handler = dynamic_cast<IBackButtonHandler*>(_handler.Get()); handler && handler->HandleBackButton())
        return;
    HandleEscapeButton();
}

void EscapeButtonListener::OnActivated() {
    // The callback holds a Ref and checks it, so a press after the listener is destroyed does
    // nothing.
    platform::Ref<EscapeButtonListener> self = this;
    _pressed = platform::Input::BackButtonPressed().Subscribe([self] {
        if (auto* listener = self.Get()) listener->OnBackButton();
    });
}

void EscapeButtonListener::OnDeactivated() { _pressed.Disconnect(); }

}  // namespace ZephyrNavigation
