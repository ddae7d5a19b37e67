/*
 * Answers two events by registering the update popup or opening the tracking overlay. All state is
 * static: the two flags are stored when a tracking request arrives and read when the overlay
 * opens, which may be later, once another overlay has closed. Initialize makes the lasting
 * subscriptions, and Reset drops them together with a pending wait.
 */
#include "kit/navigation/CommonUiController.h"

#include <memory>

#include "kit/backend/ZepGmControllerBase.h"
#include "kit/navigation/CommonContentTypes.h"
#include "kit/navigation/IDFAAuthorizationOverlay.h"
#include "kit/navigation/ITrackingAuthorization.h"
#include "kit/navigation/Nav.h"
#include "kit/navigation/OverlayManager.h"
#include "kit/navigation/PopupManager.h"

namespace ZephyrNavigation {

void CommonUiController::Initialize(ITrackingAuthorization* tracking) {
    if (!_updateRequired.IsConnected())
        _updateRequired = ZephyrGM::ZepGmControllerBase::UpdateRequired().Subscribe([] { OnUpdateRequired(); });
    // A call without a controller leaves this one unconnected, so a later call that passes one can
    // still subscribe.
    if (tracking && !_customUiInitiated.IsConnected())
        _customUiInitiated = tracking->CustomUiAuthorizationInitiated().Subscribe(
            [](bool openedAtStart, bool isInitial) { OnIDFACustomUiAuthorizationInitiated(openedAtStart, isInitial); });
}

void CommonUiController::Reset() {
    _updateRequired.Disconnect();
    _customUiInitiated.Disconnect();
    _overlayClosed.Disconnect();
    _openedAtStart = false;
    _isInitial = false;
}

void CommonUiController::OnUpdateRequired() {
    if (PopupManager* popups = Nav::Popup())
        popups->Register(CommonContentTypes::UpdateRequiredPopup, NavigationType::Stack);
}

void CommonUiController::OnIDFACustomUiAuthorizationInitiated(bool openedAtStart, bool isInitial) {
    _openedAtStart = openedAtStart;
    _isInitial = isInitial;
    OverlayManager* overlays = Nav::Overlay();
    if (!overlays) return;
    if (!overlays->ActiveView()) {
        OpenTrackingOverlay();
        return;
    }
    // A second request during the wait replaces the first subscription, so one closing opens one
    // overlay, with the latest flags.
    _overlayClosed.Disconnect();
    _overlayClosed = overlays->Closed.Subscribe([](const std::string& contentType) { OverlayOnClosed(contentType); });
}

void CommonUiController::OverlayOnClosed(const std::string&) {
    // Dropped before opening, or the tracking overlay's own closing would come back here and open
    // it again.
    _overlayClosed.Disconnect();
    OpenTrackingOverlay();
}

void CommonUiController::OpenTrackingOverlay() {
    if (OverlayManager* overlays = Nav::Overlay())
        overlays->Open(std::make_shared<IDFAAuthorizationOverlayParams>(
            _openedAtStart, _isInitial, CommonContentTypes::IDFAAuthorizationOverlay, false, true, true));
}

}  // namespace ZephyrNavigation
