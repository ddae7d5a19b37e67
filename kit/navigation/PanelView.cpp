/*
 * Opens a panel by initializing and then activating it, closes it by hiding before reporting, and
 * hands out its stored parameters only as a copy.
 */
#include "kit/navigation/PanelView.h"

namespace ZephyrNavigation {

void PanelView::Open(std::shared_ptr<PanelParams> params) {
    Initialize(std::move(params));
    InternalActivateContent();
}

void PanelView::OpenPanel(std::shared_ptr<PanelParams> params) {
    _panelParams = params;
    Open(std::move(params));
}

void PanelView::ClosePanel() {
    Close();
    OnClosed();
}

std::shared_ptr<PanelParams> PanelView::GetParameters() const {
    return _panelParams ? _panelParams->CreateShallowCopy() : nullptr;
}

}  // namespace ZephyrNavigation
