/*
 * Keeps a single dimming image in step with the popup and overlay managers by listening to their
 * events. OnCreate records the image's alpha and the parents of the listed elements, then
 * subscribes; from then on the events drive the image's place, visibility and alpha, and
 * HandleElementElevation moves the elements. An active overlay outranks a popup in both decisions.
 * The values recorded at creation are what later events restore.
 */
#include "kit/navigation/BlackenManager.h"

#include <algorithm>
#include <cctype>

#include "kit/navigation/Nav.h"
#include "kit/navigation/OverlayManager.h"
#include "kit/navigation/PopupManager.h"

namespace ZephyrNavigation {

namespace {

bool IsBlank(const std::string& s) {
    // True for an empty string as well, which is how an unset ViewState field is recognised. The
    // unsigned char parameter keeps the argument of isspace in its allowed range.
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

bool Contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

void MoveUnder(platform::GameObject& element, platform::GameObject* parent, bool first) {
    // Without a parent the element stays where it is; this covers a root that is gone and an
    // element that had no parent at OnCreate.
    if (!parent) return;
    if (element.transform().Parent() != &parent->transform()) element.SetParent(&parent->transform(), false);
    if (first) element.transform().SetAsFirstSibling();
}

}  // namespace

void BlackenManager::OnCreate() {
    for (auto& info : _nonBlockedObjects) {
        platform::GameObject* element = info.Object.Get();
        platform::Transform* parent = element ? element->transform().Parent() : nullptr;
        info.OriginalParent = parent ? &parent->gameObject() : nullptr;
    }
    // Read before any handler is subscribed: PopupOnOpening may set the alpha to 0, and
    // PopupOnClosed puts this value back.
    if (platform::RawImage* image = _backgroundObjectImage.Get()) _initialAlphaValue = image->color().a;

    if (!PopupManager) PopupManager = Nav::Popup();
    if (!OverlayManager) OverlayManager = Nav::Overlay();
    platform::Ref<BlackenManager> self(this);
    if (auto* overlays = OverlayManager.Get()) {
        _connections.emplace_back(overlays->Opening.Subscribe([self](const std::string& t) {
            if (self) self->OverlayOnOpening(t);
        }));
        _connections.emplace_back(overlays->Closed.Subscribe([self](const std::string& t) {
            if (self) self->OverlayOnClosed(t);
        }));
    }
    if (auto* popups = PopupManager.Get()) {
        _connections.emplace_back(popups->Opening.Subscribe([self](const std::string& t) {
            if (self) self->PopupOnOpening(t);
        }));
        _connections.emplace_back(popups->Closed.Subscribe([self](const std::string& t) {
            if (self) self->PopupOnClosed(t);
        }));
        _connections.emplace_back(popups->AllPopupsClosed.Subscribe([self] {
            if (self) self->PopupOnAllClosed();
        }));
    }
}

void BlackenManager::OnDestroyed() { _connections.clear(); }

bool BlackenManager::IsOverlayActive() const {
    auto* overlays = OverlayManager.Get();
    return overlays && overlays->ActiveView();
}

bool BlackenManager::IsPopupActive() const {
    auto* popups = PopupManager.Get();
    return popups && popups->ActiveView();
}

void BlackenManager::SetAlpha(float alpha) {
    platform::RawImage* image = _backgroundObjectImage.Get();
    if (!image) return;
    platform::Color c = image->color();
    c.a = alpha;
    image->SetColor(c);
}

void BlackenManager::ShowUnder(platform::GameObject* root) {
    platform::GameObject* background = _backgroundObject.Get();
    if (!background) return;
    if (!background->ActiveSelf()) background->SetActive(true);
    MoveUnder(*background, root, true);
}

void BlackenManager::Hide() {
    if (platform::GameObject* background = _backgroundObject.Get()) background->SetActive(false);
}

void BlackenManager::OverlayOnOpening(const std::string& contentType) {
    if (platform::GameObject* background = _backgroundObject.Get(); background && !background->ActiveSelf())
        background->SetActive(true);
    // The incoming type is passed in, so the step does not depend on whether the manager already
    // reports the new view as active.
    HandleElementElevation({"", contentType});
    ShowUnder(_overlayRoot.Get());
}

void BlackenManager::PopupOnOpening(const std::string& contentType) {
    // Alpha 0 makes the image invisible but leaves its object active; PopupOnClosed restores the
    // alpha.
    if (auto* popups = PopupManager.Get(); popups && Contains(popups->PopupsWithTransparentBackground(), contentType))
        SetAlpha(0.0f);
    HandleElementElevation({contentType, ""});
    // While an overlay is up, the dimming stays under the overlay root; OverlayOnClosed brings it
    // back to the popup root.
    if (IsOverlayActive()) return;
    ShowUnder(_popupRoot.Get());
}

void BlackenManager::OverlayOnClosed(const std::string&) {
    HandleElementElevation({});
    if (!IsPopupActive()) {
        Hide();
        return;
    }
    if (platform::GameObject* background = _backgroundObject.Get()) MoveUnder(*background, _popupRoot.Get(), true);
}

void BlackenManager::PopupOnClosed(const std::string&) {
    // The image is not hidden here, since another popup may still be open; PopupOnAllClosed does
    // that.
    SetAlpha(_initialAlphaValue);
    HandleElementElevation({});
}

void BlackenManager::PopupOnAllClosed() {
    if (!IsOverlayActive()) Hide();
}

void BlackenManager::HandleElementElevation(const ViewState& state) {
    auto* overlays = OverlayManager.Get();
    auto* popups = PopupManager.Get();
    for (auto& info : _nonBlockedObjects) {
        platform::GameObject* element = info.Object.Get();
        if (!element) continue;
        std::string overlay = state.Overlay;
        if (IsBlank(overlay)) {
            ContentBase* active = overlays ? overlays->ActiveView() : nullptr;
            overlay = active ? active->ContentType : std::string();
        }
        std::string popup = state.Popup;
        if (IsBlank(popup)) {
            ContentBase* active = popups ? popups->ActiveView() : nullptr;
            popup = active ? active->ContentType : std::string();
        }
        // The overlay decides alone when there is one. An element listed only for the open popup
        // is lifted while no overlay is shown, but no longer matches once an unlisted overlay
        // opens.
        if ((IsBlank(overlay) && Contains(info.ContentTypes, popup)) || Contains(info.ContentTypes, overlay)) {
            // As a child of the dimming image, the element draws over it. The loop ends here, so
            // list order decides which matching element is lifted.
            MoveUnder(*element, _backgroundObject.Get(), false);
            return;
        }
        MoveUnder(*element, info.OriginalParent.Get(), true);
    }
}

}  // namespace ZephyrNavigation
