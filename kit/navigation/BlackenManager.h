#pragma once

#include <string>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"

namespace ZephyrNavigation {

class PopupManager;
class OverlayManager;

// An interface element that stays above the dimming while one of its content types is shown.
struct NonBlockedObjectInfo {
    platform::Ref<platform::GameObject> Object;
    // Recorded at OnCreate.
    platform::Ref<platform::GameObject> OriginalParent;
    std::vector<std::string> ContentTypes;
};

// The popup and overlay shown now, as the elevation step is told (empty: ask the manager).
struct ViewState {
    std::string Popup;
    std::string Overlay;
};

// Places one dimming image behind the active popup or overlay: under the overlay root while an
// overlay is shown, else under the popup root, always as the root's first child so the views
// draw above it. Lifts at most one listed element above the dimming.
class BlackenManager : public platform::Component {
public:
    // Scene data.
    platform::Ref<platform::GameObject> _popupRoot;
    platform::Ref<platform::GameObject> _overlayRoot;
    platform::Ref<platform::GameObject> _backgroundObject;
    platform::Ref<platform::RawImage> _backgroundObjectImage;
    std::vector<NonBlockedObjectInfo> _nonBlockedObjects;
    // The managers listened to; found through Nav when not set.
    platform::Ref<ZephyrNavigation::PopupManager> PopupManager;
    platform::Ref<ZephyrNavigation::OverlayManager> OverlayManager;

    float InitialAlphaValue() const { return _initialAlphaValue; }

    void OnCreate() override;
    void OnDestroyed() override;
    std::string TypeName() const override { return "BlackenManager"; }

    void HandleElementElevation(const ViewState& state);

private:
    void OverlayOnOpening(const std::string& contentType);
    void PopupOnOpening(const std::string& contentType);
    void OverlayOnClosed(const std::string& contentType);
    void PopupOnClosed(const std::string& contentType);
    void PopupOnAllClosed();
    void SetAlpha(float alpha);
    void ShowUnder(platform::GameObject* root);
    void Hide();
    bool IsOverlayActive() const;
    bool IsPopupActive() const;

    float _initialAlphaValue = 1.0f;
    std::vector<platform::ScopedConnection> _connections;
};

}  // namespace ZephyrNavigation
