/*
 * Runs the loading panel's open and close, hiding it at once and passing on one close report per
 * open, though PanelManager::Close calls OnClosed again.
 */
#include "kit/navigation/LoadingPanel.h"

#include "platform/scene/GameObject.h"

namespace ZephyrNavigation {

void LoadingPanel::Open(std::shared_ptr<PanelParams> params) {
    _closeReported = false;
    PanelView::Open(std::move(params));
    IsSuccess = false;
}

void LoadingPanel::Close() {
    gameObject().SetActive(false);
    OnClosed();
}

void LoadingPanel::OnClosed() {
    if (_closeReported) return;
    _closeReported = true;
    PanelView::OnClosed();
}

}  // namespace ZephyrNavigation
