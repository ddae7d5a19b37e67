#pragma once

#include <string>

#include "kit/navigation/PopupView.h"

namespace ZephyrNavigation {

// Asks the player to update the game ("UpdateRequiredPopup"); its OK button opens the store
// page and leaves the popup up.
class UpdateRequiredPopup : public PopupView {
public:
    platform::Ref<platform::Button> OkButton;

    void OnOkButtonClicked();
    void OnCreate() override;
    std::string TypeName() const override { return "UpdateRequiredPopup"; }

private:
    platform::ScopedConnection _okClick;
};

}  // namespace ZephyrNavigation
