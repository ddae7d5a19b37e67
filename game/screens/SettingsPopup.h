#pragma once

#include <memory>
#include <string>

#include "kit/navigation/PopupManager.h"
#include "kit/navigation/PopupView.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace Game::Scripts::UI {

// The small settings and pause card over the board: resume, and the sound switched on or off.
// The back button and its close button close it (a popup with a close button).
class SettingsPopup : public ZephyrNavigation::PopupView {
public:
    using ZephyrNavigation::PopupView::Open;

    // Scene data.
    platform::Ref<platform::Button> _resumeButton;
    platform::Ref<platform::Button> _soundButton;
    platform::Ref<platform::Text> _soundLabel;
    platform::Ref<platform::Image> _soundFace;

    // Raised when the player switches the sound; the switch is already stored.
    platform::Event<bool> SoundSwitched;

    void Open(std::shared_ptr<ZephyrNavigation::PopupParams> params) override;
    void ToggleSound();

    void OnCreate() override;
    std::string TypeName() const override { return "SettingsPopup"; }

private:
    void ShowSoundState();

    platform::ScopedConnection _resumeClick;
    platform::ScopedConnection _soundClick;
};

// Opens the settings popup at once, unless another popup is shown or none is defined. True when
// it opened.
bool OpenSettingsPopup();

// Builds the popup under the popup root (inactive) and defines it in the popup manager.
SettingsPopup& BuildSettingsPopup(platform::Transform& popupRoot, ZephyrNavigation::PopupManager& popups);

}  // namespace Game::Scripts::UI
