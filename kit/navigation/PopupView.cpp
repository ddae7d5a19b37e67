/*
 * Plays a popup in and out by scale, reporting to the base class only when the tween completes.
 * Each animation first kills the transform's earlier tweens, so an interrupted one does not
 * report, and the completion callbacks hold a Ref because the view may be gone by then.
 */
#include "kit/navigation/PopupView.h"

#include "kit/navigation/CloseButtonToggle.h"
#include "kit/navigation/ScaleTransition.h"

#include "kit/navigation/Nav.h"
#include "kit/navigation/PopupManager.h"
#include "platform/tween/Tweens.h"

namespace ZephyrNavigation {

bool PopupView::OpenPopup(std::shared_ptr<PopupParams> params) {
    Open(std::move(params));
    SetCloseButtonVisibility(false);
    OpeningAnimation();
    return true;
}

bool PopupView::RestorePopup(const ViewInfo& info) {
    Restore(info);
    SetCloseButtonVisibility(false);
    OpeningAnimation();
    return true;
}

void PopupView::Restore(const ViewInfo&) { InternalActivateContent(); }

void PopupView::Open(std::shared_ptr<PopupParams> params) {
    Initialize(std::move(params));
    InternalActivateContent();
}

void PopupView::ClosePopup() { Close(); }

void PopupView::Close() {
    SetCloseButtonVisibility(false);
    ClosingAnimation();
}

void PopupView::ClosePopupNow() {
    SetCloseButtonVisibility(false);
    // A running animation would otherwise report open or closed after this close.
    platform::Tweens::Kill(&transform());
    // The qualified call skips this class's own Close, which would start the closing animation.
    ContentBase::Close();
    OnClosed();
}

void PopupView::CloseButtonClicked() {
    platform::Button* button = CloseButton.Get();
    // The manager can also call this directly, so a hidden button, as during either animation,
    // must be ignored here.
    if (!button || !button->gameObject().ActiveSelf()) return;
    if (PopupManager* popups = Nav::Popup()) popups->Close();
}

void PopupView::OpeningAnimation() {
    platform::Transform& t = transform();
    platform::Tweens::Kill(&t);
    platform::Ref<PopupView> self(this);
    ScaleOpen(t, OpeningDuration, [self] {
        if (!self) return;
        self->OnOpened();
        // Tested again because a handler run by OnOpened may destroy the view.
        if (self) self->SetCloseButtonVisibility(true);
    });
}

void PopupView::ClosingAnimation() {
    platform::Transform& t = transform();
    platform::Tweens::Kill(&t);
    platform::Ref<PopupView> self(this);
    ScaleClose(t, ClosedScale, ClosingDuration, [self] {
        if (!self) return;
        // Hidden before the report, so that whatever OnClosed triggers finds the popup inactive.
        self->gameObject().SetActive(false);
        self->OnClosed();
    });
}

void PopupView::SetCloseButtonVisibility(bool visible) {
    platform::Ref<PopupView> self(this);
    ToggleCloseButton(CloseButton.Get(), _closeButtonElements, _closeButtonClick, visible, [self] {
        if (self) self->CloseButtonClicked();
    });
}

}  // namespace ZephyrNavigation
