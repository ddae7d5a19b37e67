/*
 * Keeps an offline notice up until a status event reports a connection; it listens from the end of
 * the base open and stops once closing has begun.
 */
#include "kit/navigation/NoInternetOverlay.h"

#include "kit/runtime/InternetConnectionController.h"

namespace ZephyrNavigation {

void NoInternetOverlay::Open(std::shared_ptr<ZephyrNavigation::OverlayParams> params) {
    OverlayView::Open(std::move(params));
    platform::Ref<NoInternetOverlay> self(this);
    _statusChanged = ZephyrUtils::InternetConnectionController::StatusChanged().Subscribe([self](bool connected) {
        if (self && connected) self->CloseOverlay();
    });
}

void NoInternetOverlay::Close() {
    OverlayView::Close();
    _statusChanged.Disconnect();
}

}  // namespace ZephyrNavigation
