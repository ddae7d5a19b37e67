/*
 * Scales overlays in and out and shows the close button only between the two. OpenOverlay is the
 * entry the manager uses: it stores the parameters, runs the virtual Open and then animates.
 * OnOpened and OnClosed follow when the scaling ends, or at once without animation.
 */
#include "kit/navigation/OverlayView.h"

#include "kit/navigation/CloseButtonToggle.h"
#include "kit/navigation/ScaleTransition.h"

#include "kit/navigation/Nav.h"
#include "kit/navigation/OverlayManager.h"
#include "platform/tween/Tweens.h"

namespace ZephyrNavigation {

void OverlayView::Open(std::shared_ptr<ZephyrNavigation::OverlayParams> params) {
    Initialize(std::move(params));
    InternalActivateContent();
}

void OverlayView::OpenOverlay(std::shared_ptr<ZephyrNavigation::OverlayParams> params) {
    _overlayParams = params;
    Open(std::move(params));
    SetCloseButtonVisibility(false);
    platform::Transform& t = transform();
    // Stops a scale-out still running from an earlier close, whose end would hide the overlay just
    // opened.
    platform::Tweens::Kill(&t);
    t.SetLocalScale(platform::Vector3(1, 1, 1));
    if (!AnimationEnabled()) {
        OnOpened();
        SetCloseButtonVisibility(true);
        return;
    }
    t.SetLocalScale(platform::Vector3(ClosedScale, ClosedScale, ClosedScale));
    platform::Ref<OverlayView> self(this);
    ScaleOpen(t, OpeningDuration, [self] {
        if (!self) return;
        self->OnOpened();
        // Checked again because handlers of OnOpened may have destroyed the view.
        if (self) self->SetCloseButtonVisibility(true);
    });
}

void OverlayView::Close() {
    SetCloseButtonVisibility(false);
    platform::Transform& t = transform();
    platform::Tweens::Kill(&t);
    // CloseAtOnce needs this branch: OnClosed has then run by the time it returns, so the manager
    // can open the next overlay.
    if (!AnimationEnabled() || _closingAtOnce) {
        gameObject().SetActive(false);
        OnClosed();
        return;
    }
    platform::Ref<OverlayView> self(this);
    ScaleClose(t, ClosedScale, ClosingDuration, [self] {
        if (!self) return;
        self->gameObject().SetActive(false);
        self->OnClosed();
    });
}

void OverlayView::CloseAtOnce() {
    _closingAtOnce = true;
    Close();
    _closingAtOnce = false;
}

void OverlayView::CloseButtonClicked() {
    platform::Button* button = CloseButton.Get();
    if (!button || !button->gameObject().ActiveSelf()) return;
    // Goes through the manager instead of closing the view directly, so the manager's own close
    // steps run too.
    if (OverlayManager* overlays = Nav::Overlay()) overlays->Close();
}

void OverlayView::SetCloseButtonVisibility(bool visible) {
    platform::Ref<OverlayView> self(this);
    ToggleCloseButton(CloseButton.Get(), _closeButtonElements, _closeButtonClick, visible, [self] {
        if (self) self->CloseButtonClicked();
    });
}

}  // namespace ZephyrNavigation
