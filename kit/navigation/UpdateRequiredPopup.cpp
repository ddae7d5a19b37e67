/*
 * Connects the OK button, if one is set, to opening the store page; the handler does nothing once
 * the popup is gone.
 */
#include "kit/navigation/UpdateRequiredPopup.h"

#include "kit/backend/ZepGm.h"

namespace ZephyrNavigation {

void UpdateRequiredPopup::OnCreate() {
    if (platform::Button* ok = OkButton.Get()) {
        platform::Ref<UpdateRequiredPopup> self(this);
        _okClick = ok->onClick.Subscribe([self] {
            if (self) self->OnOkButtonClicked();
        });
    }
}

void UpdateRequiredPopup::OnOkButtonClicked() { ZephyrGM::ZepGm::OpenStorePage(); }

}  // namespace ZephyrNavigation
