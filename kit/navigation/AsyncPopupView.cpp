/*
 * Opens a popup in two stages: OpenPopup starts a content routine and a wait timer side by side,
 * and the popup itself opens only after the content has finished and the loading overlay, if it
 * was shown, has closed. ContentFinished and OverlayClosed carry that path forward, while the
 * timer can cut it short through ClosePopup. The flag _contentInitialized tells the stages apart,
 * and the two routine keys are used to stop what is still running.
 */
#include "kit/navigation/AsyncPopupView.h"

#include <chrono>

#include "kit/navigation/Nav.h"
#include "kit/navigation/NavigationClock.h"
#include "kit/navigation/OverlayManager.h"
#include "kit/navigation/OverlayParams.h"
#include "kit/runtime/coroutines/CoroutineController.h"

namespace ZephyrNavigation {

using ZephyrCoroutine::CoroutineController;

void AsyncPopupView::OnOpened() {
    PopupView::OnOpened();
    // CloseButtonClicked ignores clicks until this is set, so a popup that is still preparing
    // cannot be dismissed that way.
    _popupOpened = true;
}

platform::Routine AsyncPopupView::InitializeContent() { co_yield platform::NextFrame{}; }

bool AsyncPopupView::OpenPopup(std::shared_ptr<ZephyrNavigation::PopupParams> params) {
    _contentInitialized = false;
    _popupOpened = false;
    // A null pointer casts to null, so three cases follow: async parameters shared with the
    // caller, plain ones copied into async ones, and none at all.
    auto callerAsync = std::dynamic_pointer_cast<AsyncPopupParams>(params);
    if (callerAsync) {
        _popupParams = callerAsync;
    } else if (params) {
        _popupParams = std::make_shared<AsyncPopupParams>(*params, -1);
        // The callbacks of the caller's request still belong to this open.
        _popupParams->OpenCallback = params->OpenCallback;
        _popupParams->CloseCallback = params->CloseCallback;
    } else {
        _popupParams = std::make_shared<AsyncPopupParams>(ContentType);
    }
    Initialize(_popupParams);

    if (!CheckRequiredConditions(callerAsync.get())) {
        Close();
        return false;
    }
    if (_popupParams->ShowLoadingOverlay) {
        if (OverlayManager* overlays = Nav::Overlay())
            overlays->Open(
                std::make_shared<OverlayParams>(_popupParams->LoadingOverlayContentType, false, false, false));
    }
    // A wait time of -1 means no limit, since the maximum date is not reached; with 5, the
    // deadline lies five seconds from now.
    _toBeClosedAt = _popupParams->WaitTimeInSeconds == -1
                        ? ZephyrUtils::DateTimeExtensions::MaxValue
                        : NavigationUtcNow() + std::chrono::seconds(_popupParams->WaitTimeInSeconds);

    platform::Ref<AsyncPopupView> self(this);
    platform::Routine timer = WaitTimer(self);
    // The key is taken before the routine is moved away. The timer starts ahead of the content so
    // that _waitTimerKey is set even if ContentFinished runs right away.
    _waitTimerKey = CoroutineController::GenerateKey(timer);
    CoroutineController::StartCoroutine(std::move(timer), false);

    platform::Routine content = InitializeContent();
    content.Named("AsyncPopupView", "InitializeContent");
    _contentInitializationKey = CoroutineController::GenerateKey(content);
    CoroutineController::StartCoroutine(std::move(content), false, [self](bool isStopped) {
        if (self) self->ContentFinished(isStopped);
    });
    return true;
}

void AsyncPopupView::ContentFinished(bool isStopped) {
    // A stopped routine did not complete its content, so the popup stays unopened.
    if (isStopped) return;
    if (CoroutineController::IsCoroutineRunning(_waitTimerKey)) CoroutineController::StopCoroutine(_waitTimerKey);
    _contentInitialized = true;
    const std::string loadingType =
        _popupParams ? _popupParams->LoadingOverlayContentType : std::string(CommonContentTypes::LoadingOverlay);
    OverlayManager* overlays = Nav::Overlay();
    // Another overlay may have taken the loading overlay's place: that one is not ours to close.
    if (!_popupParams || !_popupParams->ShowLoadingOverlay || !overlays ||
        !overlays->CompareActiveContentType(loadingType)) {
        // There is no loading overlay to wait for, so the next step is called directly with the
        // matching name and the popup opens at once.
        OverlayClosed(loadingType);
        return;
    }
    _overlayClosed.Disconnect();
    platform::Ref<AsyncPopupView> self(this);
    // Subscribed before Close is called, because the event may be raised during that call.
    _overlayClosed = overlays->Closed.Subscribe([self](const std::string& contentType) {
        if (self) self->OverlayClosed(contentType);
    });
    overlays->Close();
}

void AsyncPopupView::OverlayClosed(const std::string& contentType) {
    const std::string loadingType =
        _popupParams ? _popupParams->LoadingOverlayContentType : std::string(CommonContentTypes::LoadingOverlay);
    if (contentType != loadingType) return;
    _overlayClosed.Disconnect();
    if (!_contentInitialized) return;
    Open(std::static_pointer_cast<ZephyrNavigation::PopupParams>(_popupParams));
    SetCloseButtonVisibility(false);
    OpeningAnimation();
}

platform::Routine AsyncPopupView::WaitTimer(platform::Ref<AsyncPopupView> self) {
    for (;;) {
        co_yield platform::WaitSecondsRealtime{WaitTimerInterval};
        // The routine may outlive the popup, so the reference is tested after each wait before it
        // is used.
        if (!self) co_return;
        if (self->_toBeClosedAt < NavigationUtcNow()) {
            self->Log.Info("Waiting timer has finished. Closing popup!");
            self->ClosePopup();
            co_return;
        }
    }
}

void AsyncPopupView::StopRoutines() {
    if (!_contentInitializationKey.empty() && CoroutineController::IsCoroutineRunning(_contentInitializationKey))
        CoroutineController::StopCoroutine(_contentInitializationKey);
    if (!_waitTimerKey.empty() && CoroutineController::IsCoroutineRunning(_waitTimerKey))
        CoroutineController::StopCoroutine(_waitTimerKey);
}

void AsyncPopupView::ClosePopup() {
    // Until the content is ready, the routines and the loading overlay belong to this open and are
    // ended here; the overlay is closed only if it is still the active one.
    if (!_contentInitialized) {
        StopRoutines();
        _overlayClosed.Disconnect();
        OverlayManager* overlays = Nav::Overlay();
        if (overlays && _popupParams && overlays->CompareActiveContentType(_popupParams->LoadingOverlayContentType))
            overlays->Close();
    }
    Close();
    _contentInitialized = false;
}

void AsyncPopupView::CloseButtonClicked() {
    if (_popupOpened) PopupView::CloseButtonClicked();
}

}  // namespace ZephyrNavigation
