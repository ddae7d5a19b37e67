#pragma once

#include <string>

#include "kit/navigation/AdContentTypes.h"
#include "kit/navigation/AsyncPopupView.h"
#include "kit/navigation/BlackenManager.h"
#include "kit/navigation/ConsentOverlay.h"
#include "kit/navigation/EscapeButton.h"
#include "kit/navigation/IDFAAuthorizationOverlay.h"
#include "kit/navigation/KorNavigation.h"
#include "kit/navigation/LoadingPanel.h"
#include "kit/navigation/NoInternetOverlay.h"
#include "kit/navigation/OverlayManager.h"
#include "kit/navigation/PanelManager.h"
#include "kit/navigation/PopupManager.h"
#include "kit/navigation/SimpleOverlays.h"
#include "kit/navigation/UpdateRequiredPopup.h"
#include "kit/navigation/ZepButton.h"
#include "platform/core/Object.h"
#include "platform/math/Color.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace ZephyrNavigation {

// The colours of the kit's screens.
struct CommonScreensPalette {
    static constexpr platform::Color Dimming{0.0f, 0.0f, 0.0f, 0.6f};
    static constexpr platform::Color Card{0.98f, 0.98f, 1.0f, 1.0f};
    static constexpr platform::Color Title{0.11f, 0.13f, 0.2f, 1.0f};
    static constexpr platform::Color Body{0.3f, 0.33f, 0.42f, 1.0f};
    static constexpr platform::Color Primary{0.008f, 0.808f, 0.333f, 1.0f};  // #02CE55
    static constexpr platform::Color Secondary{0.86f, 0.88f, 0.92f, 1.0f};
    static constexpr platform::Color ButtonText{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr platform::Color Close{0.9f, 0.3f, 0.3f, 1.0f};
    static constexpr platform::Color LoadingBackground{0.09f, 0.1f, 0.16f, 1.0f};
    static constexpr platform::Color Accent{1.0f, 0.78f, 0.2f, 1.0f};
};

// Where the common screens go.
struct CommonScreensSetup {
    // Parent of the two canvases (none: scene roots).
    platform::Transform* parent = nullptr;
    // When given with panelRoot, the loading panel is built under panelRoot and defined as
    // "LoadingPanel".
    PanelManager* panelManager = nullptr;
    platform::Transform* panelRoot = nullptr;
    // When given, its popup and overlay manager references are set.
    KorNavigation* navigation = nullptr;
    int popupSortingOrder = 10;
    int overlaySortingOrder = 20;
    // Consent links (scene data of the consent overlay).
    std::string privacyPolicyUrl = "https://inkstride.example/privacy";
    std::string termsOfUseUrl = "https://inkstride.example/terms";
    // The tracking-authorization controller the custom overlay asks (none: its buttons only close it).
    ITrackingAuthorization* tracking = nullptr;
};

// What BuildCommonScreens made.
struct CommonScreens {
    platform::Ref<PopupManager> popupManager;
    platform::Ref<OverlayManager> overlayManager;
    platform::Ref<BlackenManager> blackenManager;
    platform::Ref<EscapeButtonListener> escapeButton;
    platform::Ref<platform::GameObject> popupRoot;
    platform::Ref<platform::GameObject> overlayRoot;
    platform::Ref<platform::GameObject> background;
    platform::Ref<LoadingPanel> loadingPanel;
    platform::Ref<UpdateRequiredPopup> updateRequiredPopup;
    platform::Ref<LoadingOverlay> loadingOverlay;
    platform::Ref<NoInternetOverlay> noInternetOverlay;
    platform::Ref<IDFAAuthorizationOverlay> idfaAuthorizationOverlay;
    platform::Ref<ConsentOverlay> consentOverlay;
    platform::Ref<AdsNotReadyOverlay> adsNotReadyOverlay;
};

// Builds the popup canvas (PopupManager, root, dimming, back-button listener), the overlay
// canvas (OverlayManager, root), the BlackenManager and every common view, each defined in its
// manager under its content type. Views start inactive.
CommonScreens BuildCommonScreens(const CommonScreensSetup& setup = {});

// View factories: each builds its view under `root` (a full-screen UI object), inactive.
LoadingPanel& BuildLoadingPanel(platform::Transform& root);
UpdateRequiredPopup& BuildUpdateRequiredPopup(platform::Transform& root);
LoadingOverlay& BuildLoadingOverlay(platform::Transform& root);
NoInternetOverlay& BuildNoInternetOverlay(platform::Transform& root);
IDFAAuthorizationOverlay& BuildIDFAAuthorizationOverlay(platform::Transform& root,
                                                        ITrackingAuthorization* tracking = nullptr);
ConsentOverlay& BuildConsentOverlay(platform::Transform& root, const std::string& privacyPolicyUrl,
                                    const std::string& termsOfUseUrl);
AdsNotReadyOverlay& BuildAdsNotReadyOverlay(platform::Transform& root);

// Widget helpers shared by the views (canvas units of a 1080 × 1920 reference).
namespace CommonWidgets {
// A UI object centred at `position` (pivot-relative to the parent's centre) with `size`.
platform::GameObject& Rect(const std::string& name, platform::Transform& parent, platform::Vector2 position,
                           platform::Vector2 size);
// A UI object filling its parent.
platform::GameObject& Stretched(const std::string& name, platform::Transform& parent);
platform::Image& AddImage(platform::GameObject& go, platform::Color color);
platform::Text& Label(platform::Transform& parent, const std::string& name, const std::string& text, int fontSize,
                      platform::Color color, platform::Vector2 position, platform::Vector2 size);
// A press-animated button with a centred label.
ZepButton& Button(platform::Transform& parent, const std::string& name, const std::string& label, platform::Color color,
                  platform::Color textColor, platform::Vector2 position, platform::Vector2 size);
// A white card with a title, centred in `parent`.
platform::GameObject& Card(platform::Transform& parent, const std::string& title, platform::Vector2 size);
}  // namespace CommonWidgets

}  // namespace ZephyrNavigation
