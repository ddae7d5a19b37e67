/*
 * Opens, replaces and closes the single overlay the manager treats as active. An open by
 * parameters first closes a different active overlay at once, then lets the base class make the
 * wanted view active and starts its opening. The end of opening and of closing arrives in
 * ContentOpened and ContentClosed, which raise the two static events.
 */
#include "kit/navigation/OverlayManager.h"

#include "kit/runtime/InvalidCastError.h"

namespace ZephyrNavigation {

OverlayView* OverlayManager::ActiveOverlayView() const {
    ContentBase* view = ActiveView();
    if (!view) return nullptr;
    auto* overlay = dynamic_cast<OverlayView*>(view);
    if (!overlay)
        throw ZephyrUtils::InvalidCastError("The active view " + view->ContentType + " is not an OverlayView");
    return overlay;
}

// Unlike the open by parameters, this refuses while any overlay is active, even one of the same
// type.
OverlayView* OverlayManager::Open(const std::string& contentType) {
    if (ContentBase* active = ActiveView()) {
        Log.Error("Can NOT open " + contentType + " overlay because " + active->ContentType + " is ALREADY active!");
        return nullptr;
    }
    return Open(std::make_shared<OverlayParams>(contentType));
}

OverlayView* OverlayManager::Open(std::shared_ptr<OverlayParams> params) {
    Log.Debug("Opening Overlay: " + (params ? params->ContentType() : std::string()));
    if (params) CloseOthersThan(params->ContentType());
    if (!Initialize(params)) return nullptr;
    OverlayView* overlay = ActiveOverlayView();
    overlay->OpenOverlay(std::move(params));
    return overlay;
}

// An overlay left shown under a newer one would stay on screen with no manager to close it and
// no dimming of its own. A close handler may open yet another overlay: that one gives way too.
void OverlayManager::CloseOthersThan(const std::string& contentType) {
    auto* wanted = Definitions().Find(contentType);
    if (!wanted || !wanted->Get()) return;  // Initialize reports the undefined type
    while (OverlayView* active = ActiveOverlayView()) {
        // The wanted overlay is already up: it is not closed, and the caller opens it again in
        // place.
        if (active == wanted->Get()) return;
        ContentManagerBase::Close();
        Log.Debug("Closing Overlay: " + active->ContentType + " for " + contentType);
        // Must report the close before it returns, since the loop reads the active overlay again
        // and ends only when there is none or it is the wanted one.
        active->CloseAtOnce();
    }
}

void OverlayManager::Close() {
    ContentManagerBase::Close();
    OverlayView* overlay = ActiveOverlayView();
    if (!overlay) return;
    Log.Debug("Closing Overlay: " + overlay->ContentType);
    overlay->Close();
}

void OverlayManager::CloseButtonClicked() {
    OverlayView* overlay = ActiveOverlayView();
    if (!overlay) {
        Log.Error("ActivePopupView is NULL!");
        return;
    }
    overlay->CloseButtonClicked();
}

OverlayView* OverlayManager::GetOverlayView(const std::string& contentType) {
    // At throws for an undefined type; a defined type whose view is gone gives null.
    ContentBase* view = Definitions().At(contentType).Get();
    if (!view) return nullptr;
    auto* overlay = dynamic_cast<OverlayView*>(view);
    if (!overlay) throw ZephyrUtils::InvalidCastError("The view of " + contentType + " is not an OverlayView");
    return overlay;
}

void OverlayManager::ContentOpened() {
    const std::string contentType = ActiveParams() ? ActiveParams()->ContentType() : std::string();
    const bool hadView = ActiveView() != nullptr;
    ContentManagerBase::ContentOpened();
    if (hadView) OverlayOpened.Raise(contentType);
}

void OverlayManager::ContentClosed(bool isSuccess) {
    // View and type are read before the base call, which may change what is active, so the event
    // still names the overlay that closed.
    ContentBase* view = ActiveView();
    const std::string contentType = ActiveParams() ? ActiveParams()->ContentType() : std::string();
    if (auto* overlay = dynamic_cast<OverlayView*>(view)) {
        _previousOverlayView = overlay;
        Log.Debug("Overlay Closed: " + overlay->ContentType);
    }
    ContentManagerBase::ContentClosed(isSuccess);
    if (view) OverlayClosed.Raise(contentType);
}

}  // namespace ZephyrNavigation
