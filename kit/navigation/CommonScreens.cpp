/*
 * Builds the stock popups, overlays and loading panel in code and connects them to their managers.
 * Small helpers make rectangles, labels, buttons and cards; the builders for single views assemble
 * these on an inactive object and set the ContentType and widget fields of its component.
 * BuildCommonScreens creates the two canvases with their managers, registers the views under their
 * ContentType, sets up the dimming and passes the managers to the navigation object when one is
 * given. It finally reads the registered views back by the same names to fill the struct it
 * returns.
 */
#include "kit/navigation/CommonScreens.h"

#include "kit/navigation/AdContentTypes.h"
#include "kit/navigation/CommonContentTypes.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace ZephyrNavigation {

using platform::Color;
using platform::GameObject;
using platform::Transform;
using platform::Vector2;
using Palette = CommonScreensPalette;

namespace CommonWidgets {

// Places the rectangle relative to the middle of its parent: both anchors are at the centre, so
// position is an offset from there and the size delta is the actual size. Positive y is up, which
// the layouts below rely on.
GameObject& Rect(const std::string& name, Transform& parent, Vector2 position, Vector2 size) {
    GameObject& go = GameObject::Create(name, &parent);
    auto& rt = platform::RectTransform::Of(go);
    rt.SetAnchors(Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f));
    rt.SetSizeDelta(size);
    rt.SetAnchoredPosition(position);
    return go;
}

GameObject& Stretched(const std::string& name, Transform& parent) {
    GameObject& go = GameObject::Create(name, &parent);
    platform::RectTransform::Of(go).Stretch();
    return go;
}

platform::Image& AddImage(GameObject& go, Color color) {
    auto& image = go.AddComponent<platform::Image>();
    image.SetColor(color);
    return image;
}

platform::Text& Label(Transform& parent, const std::string& name, const std::string& text, int fontSize, Color color,
                      Vector2 position, Vector2 size) {
    GameObject& go = Rect(name, parent, position, size);
    auto& label = go.AddComponent<platform::Text>();
    label.SetText(text);
    label.SetFontSize(fontSize);
    label.SetColor(color);
    label.SetAlignment(platform::TextAnchor::MiddleCenter);
    label.SetWrapping(true);
    // Text does not take taps, so a tap on a button's label reaches the button beneath. A label
    // that has to react to taps must switch this on again, as the consent links do.
    label.SetRaycastTarget(false);
    return label;
}

ZepButton& Button(Transform& parent, const std::string& name, const std::string& label, Color color, Color textColor,
                  Vector2 position, Vector2 size) {
    GameObject& go = Rect(name, parent, position, size);
    AddImage(go, color);
    auto& button = go.AddComponent<ZepButton>();
    platform::Text& text = Label(go.transform(), "Label", label, 48, textColor, Vector2(), size);
    text.SetBold(true);
    return button;
}

GameObject& Card(Transform& parent, const std::string& title, Vector2 size) {
    GameObject& card = Rect("Card", parent, Vector2(), size);
    AddImage(card, Palette::Card);
    // A coloured strip along the top edge ties the cards to the game's look.
    GameObject& strip = Rect("Strip", card.transform(), Vector2(0, size.y * 0.5f - 12.0f), Vector2(size.x, 24.0f));
    // For a card 720 high, the strip's centre is at 360 - 12 = 348 and its height is 24, so it
    // fills 336 to 360, flush with the top edge.
    AddImage(strip, Palette::Primary).SetRaycastTarget(false);
    // In the same card the title is centred at 360 - 120 = 240 and spans 180 to 300; its width
    // leaves 40 units free on each side. Content added by the builders has to start below it.
    platform::Text& heading = Label(card.transform(), "Title", title, 64, Palette::Title,
                                    Vector2(0, size.y * 0.5f - 120.0f), Vector2(size.x - 80, 120));
    heading.SetBold(true);
    return card;
}

}  // namespace CommonWidgets

namespace {

using namespace CommonWidgets;

// A view object: fills the root, starts inactive.
GameObject& ViewObject(const std::string& name, Transform& root) {
    GameObject& go = Stretched(name, root);
    // Deactivated before a component is added, so the fields the builders set afterwards are in
    // place by the time the view is activated.
    go.SetActive(false);
    return go;
}

// On a 900 by 760 card the centre is (390, 310), so the 90-unit square ends 15 units from the
// right edge and 25 from the top, just under the strip. It overlaps the title's rectangle, which
// is no raycast target, so the title takes no taps from the button.
ZepButton& CloseButtonOn(GameObject& card, Vector2 cardSize) {
    return Button(card.transform(), "CloseButton", "X", Palette::Close, Palette::ButtonText,
                  Vector2(cardSize.x * 0.5f - 60.0f, cardSize.y * 0.5f - 70.0f), Vector2(90, 90));
}

}  // namespace

LoadingPanel& BuildLoadingPanel(Transform& root) {
    GameObject& go = ViewObject("LoadingPanel", root);
    AddImage(go, Palette::LoadingBackground);
    platform::Text& title =
        Label(go.transform(), "Title", "INKSTRIDE", 120, Palette::Primary, Vector2(0, 260), Vector2(1000, 200));
    title.SetBold(true);
    Label(go.transform(), "Subtitle", "Paint your runner. Win the race.", 48, Palette::Secondary, Vector2(0, 120),
          Vector2(1000, 100));
    // A bar that reads as progress while the backend handshake runs.
    GameObject& track = Rect("ProgressTrack", go.transform(), Vector2(0, -420), Vector2(640, 28));
    AddImage(track, Color(1, 1, 1, 0.15f));
    GameObject& fill = Rect("ProgressFill", track.transform(), Vector2(), Vector2(640, 28));
    platform::Image& bar = AddImage(fill, Palette::Accent);
    bar.SetType(platform::Image::Type::Filled);
    bar.SetFillMethod(platform::Image::FillMethod::Horizontal);
    // A fixed amount: 0.6 of the 640 units shows a bar 384 wide.
    bar.SetFillAmount(0.6f);
    Label(go.transform(), "Loading", "Loading...", 44, Palette::Secondary, Vector2(0, -500), Vector2(800, 80));
    auto& panel = go.AddComponent<LoadingPanel>();
    panel.ContentType = "LoadingPanel";
    return panel;
}

UpdateRequiredPopup& BuildUpdateRequiredPopup(Transform& root) {
    GameObject& go = ViewObject(CommonContentTypes::UpdateRequiredPopup, root);
    // Popups grow from a small scale when they open.
    go.transform().SetLocalScale(
        platform::Vector3(PopupView::ClosedScale, PopupView::ClosedScale, PopupView::ClosedScale));
    const Vector2 size(900, 720);
    GameObject& card = Card(go.transform(), "Update required", size);
    Label(card.transform(), "Body", "A new version of Inkstride is available.\nPlease update the game to keep playing.",
          44, Palette::Body, Vector2(0, 10), Vector2(size.x - 120, 260));
    // Half the height is 360, so the button's centre lies at -360 + 130 = -230 and it covers -300
    // to -160, 40 units below the body text, which ends at -120.
    ZepButton& ok = Button(card.transform(), "OkButton", "UPDATE", Palette::Primary, Palette::ButtonText,
                           Vector2(0, -size.y * 0.5f + 130), Vector2(520, 140));
    auto& popup = go.AddComponent<UpdateRequiredPopup>();
    popup.ContentType = CommonContentTypes::UpdateRequiredPopup;
    popup.OkButton = &ok;
    return popup;
}

LoadingOverlay& BuildLoadingOverlay(Transform& root) {
    GameObject& go = ViewObject(CommonContentTypes::LoadingOverlay, root);
    GameObject& pill = Rect("Card", go.transform(), Vector2(), Vector2(560, 200));
    AddImage(pill, Palette::LoadingBackground);
    Label(pill.transform(), "Text", "Loading...", 56, Palette::ButtonText, Vector2(), Vector2(520, 160)).SetBold(true);
    auto& overlay = go.AddComponent<LoadingOverlay>();
    overlay.ContentType = CommonContentTypes::LoadingOverlay;
    return overlay;
}

NoInternetOverlay& BuildNoInternetOverlay(Transform& root) {
    GameObject& go = ViewObject(CommonContentTypes::NoInternetOverlay, root);
    const Vector2 size(900, 600);
    GameObject& card = Card(go.transform(), "No connection", size);
    // With a height of 600 the title ends at 120 and the body starts at -60 + 150 = 90, which
    // leaves a gap of 30. The builder adds no button, so the card itself offers nothing to dismiss
    // it with.
    Label(card.transform(), "Body",
          "Please check your internet connection.\nThe game goes on as soon as you are back online.", 42, Palette::Body,
          Vector2(0, -60), Vector2(size.x - 120, 300));
    auto& overlay = go.AddComponent<NoInternetOverlay>();
    overlay.ContentType = CommonContentTypes::NoInternetOverlay;
    return overlay;
}

IDFAAuthorizationOverlay& BuildIDFAAuthorizationOverlay(Transform& root, ITrackingAuthorization* tracking) {
    GameObject& go = ViewObject(CommonContentTypes::IDFAAuthorizationOverlay, root);
    const Vector2 size(940, 900);
    GameObject& card = Rect("Card", go.transform(), Vector2(), size);
    AddImage(card, Palette::Card);
    platform::Text& header = Label(card.transform(), "Header", IDFAAuthorizationOverlay::HeaderDefault, 56,
                                   Palette::Title, Vector2(0, 230), Vector2(size.x - 100, 300));
    platform::Text& description = Label(card.transform(), "Description", IDFAAuthorizationOverlay::DescriptionDefault,
                                        42, Palette::Body, Vector2(0, 20), Vector2(size.x - 100, 140));
    // The glow sits behind the allow button and pulses.
    GameObject& glowObject = Rect("Glow", card.transform(), Vector2(0, -180), Vector2(600, 180));
    // Created before the button, so it is drawn first. At 600 by 180 around the same centre as the
    // 540 by 140 button, it shows 30 units at each side and 20 above and below.
    platform::Image& glow =
        AddImage(glowObject, Color(Palette::Primary.r, Palette::Primary.g, Palette::Primary.b, 0.45f));
    // Without this, the rim around the button would take taps.
    glow.SetRaycastTarget(false);
    ZepButton& allow = Button(card.transform(), "AllowButton", "Allow", Palette::Primary, Palette::ButtonText,
                              Vector2(0, -180), Vector2(540, 140));
    ZepButton& later = Button(card.transform(), "LaterButton", "Later", Palette::Secondary, Palette::Body,
                              Vector2(0, -350), Vector2(400, 110));
    auto& overlay = go.AddComponent<IDFAAuthorizationOverlay>();
    overlay.ContentType = CommonContentTypes::IDFAAuthorizationOverlay;
    overlay._tracking = tracking;
    overlay._headerText = &header;
    overlay._descriptionText = &description;
    overlay._allowButton = &allow;
    overlay._laterButton = &later;
    overlay._glowImage = &glow;
    return overlay;
}

ConsentOverlay& BuildConsentOverlay(Transform& root, const std::string& privacyPolicyUrl,
                                    const std::string& termsOfUseUrl) {
    // The name is written out as a literal here, in ContentType below and in the lookup in
    // BuildCommonScreens; the last two have to match.
    GameObject& go = ViewObject("ConsentOverlay", root);
    const Vector2 size(900, 760);
    GameObject& card = Card(go.transform(), "Your privacy", size);
    platform::Text& links =
        Label(card.transform(), "LinkText",
              "We use your data to show ads and improve the game. Read our <color=#02CE55><link=\"" + privacyPolicyUrl +
                  "\">Privacy Policy</link></color> and <color=#02CE55><link=\"" + termsOfUseUrl +
                  "\">Terms of Use</link></color>.",
              42, Palette::Body, Vector2(0, 0), Vector2(size.x - 120, 300));
    // Taps on the label reach the overlay's click handler.
    links.SetRaycastTarget(true);
    ZepButton& ok = Button(card.transform(), "OkButton", "OK", Palette::Primary, Palette::ButtonText,
                           Vector2(0, -size.y * 0.5f + 120), Vector2(420, 130));
    ZepButton& close = CloseButtonOn(card, size);
    auto& overlay = go.AddComponent<ConsentOverlay>();
    overlay.ContentType = "ConsentOverlay";
    overlay._linkText = &links;
    overlay.CloseButton = &close;
    // The lambda holds a reference it can test instead of the bare object, so a click after the
    // overlay is gone does nothing. The close button is handed over through CloseButton instead of
    // being subscribed here.
    platform::Ref<ConsentOverlay> self(overlay);
    ok.onClick.Subscribe([self] {
        if (self) self->OnOkButtonClicked();
    });
    return overlay;
}

AdsNotReadyOverlay& BuildAdsNotReadyOverlay(Transform& root) {
    GameObject& go = ViewObject(AdContentTypes::AdsNotReadyOverlay, root);
    const Vector2 size(860, 520);
    GameObject& card = Card(go.transform(), "No video yet", size);
    Label(card.transform(), "Body", "There is no video to watch right now.\nPlease try again in a moment.", 42,
          Palette::Body, Vector2(0, -50), Vector2(size.x - 120, 220));
    ZepButton& close = CloseButtonOn(card, size);
    auto& overlay = go.AddComponent<AdsNotReadyOverlay>();
    overlay.ContentType = AdContentTypes::AdsNotReadyOverlay;
    overlay.CloseButton = &close;
    return overlay;
}

namespace {

GameObject& CanvasObject(const std::string& name, Transform* parent, int sortingOrder) {
    GameObject& go = GameObject::Create(name, parent);
    auto& canvas = go.AddComponent<platform::Canvas>();
    canvas.SetSortingOrder(sortingOrder);
    // A canvas under a parent would otherwise follow the parent's sorting; the override makes its
    // own order count, so popups and overlays stack as the setup asks.
    if (parent) canvas.SetOverrideSorting(true);
    platform::RectTransform::Of(go).Stretch();
    return go;
}

// Registers a view under its own ContentType, so the builder must have filled that field before.
// The manager receives a reference of the base type, which is why the lookups at the end cast
// back.
template <typename View>
void Define(ContentManagerBase& manager, View& view) {
    manager.AddDefinition(view.ContentType, platform::Ref<ContentBase>(&view));
}

}  // namespace

CommonScreens BuildCommonScreens(const CommonScreensSetup& setup) {
    CommonScreens screens;

    GameObject& popupCanvas = CanvasObject("PopupCanvas", setup.parent, setup.popupSortingOrder);
    auto& popups = popupCanvas.AddComponent<PopupManager>();
    screens.escapeButton = &popupCanvas.AddComponent<EscapeButtonListener>();
    GameObject& popupRoot = Stretched("PopupRoot", popupCanvas.transform());

    GameObject& overlayCanvas = CanvasObject("OverlayCanvas", setup.parent, setup.overlaySortingOrder);
    auto& overlays = overlayCanvas.AddComponent<OverlayManager>();
    GameObject& overlayRoot = Stretched("OverlayRoot", overlayCanvas.transform());

    // The dimming: a full-screen image that also keeps taps off whatever lies below.
    GameObject& background = Stretched("Blacken", popupRoot.transform());
    auto& dimming = background.AddComponent<platform::RawImage>();
    // BlackenManager::OnCreate reads the alpha of this colour as the level to return to after a
    // transparent popup, so it has to be set before that runs.
    dimming.SetColor(Palette::Dimming);
    background.SetActive(false);

    // The popup goes under the same root after the dimming, so it is a later sibling and draws
    // above it.
    Define(popups, BuildUpdateRequiredPopup(popupRoot.transform()));
    Define(overlays, BuildLoadingOverlay(overlayRoot.transform()));
    Define(overlays, BuildNoInternetOverlay(overlayRoot.transform()));
    Define(overlays, BuildIDFAAuthorizationOverlay(overlayRoot.transform(), setup.tracking));
    Define(overlays, BuildConsentOverlay(overlayRoot.transform(), setup.privacyPolicyUrl, setup.termsOfUseUrl));
    Define(overlays, BuildAdsNotReadyOverlay(overlayRoot.transform()));

    // Made inactive so that its fields are in place when its creation runs.
    GameObject& blackenObject = GameObject::Create("BlackenManager", setup.parent);
    blackenObject.SetActive(false);
    auto& blacken = blackenObject.AddComponent<BlackenManager>();
    // No element is listed in _nonBlockedObjects here. One added after activation has missed
    // OnCreate, which records the original parents, so it would not be moved back once lifted
    // unless its OriginalParent is set as well.
    blacken._popupRoot = &popupRoot;
    blacken._overlayRoot = &overlayRoot;
    blacken._backgroundObject = &background;
    blacken._backgroundObjectImage = &dimming;
    // Given directly, so OnCreate does not look the managers up through Nav; the navigation object
    // receives them only further down.
    blacken.PopupManager = &popups;
    blacken.OverlayManager = &overlays;
    blackenObject.SetActive(true);

    // The loading panel is optional and needs both a manager and a root; if either is absent, it
    // is not built and screens.loadingPanel keeps its initial value.
    if (setup.panelManager && setup.panelRoot) {
        LoadingPanel& loading = BuildLoadingPanel(*setup.panelRoot);
        Define(*setup.panelManager, loading);
        screens.loadingPanel = &loading;
    }
    if (KorNavigation* navigation = setup.navigation) {
        navigation->PopupManager = &popups;
        navigation->OverlayManager = &overlays;
    }

    screens.popupManager = &popups;
    screens.overlayManager = &overlays;
    screens.blackenManager = &blacken;
    screens.popupRoot = &popupRoot;
    screens.overlayRoot = &overlayRoot;
    screens.background = &background;
    auto& popupDefs = popups.Definitions();
    auto& overlayDefs = overlays.Definitions();
    // The definitions hold base references, so the views are cast back to their classes. A
    // registered view of another class would give a null pointer here, not an error.
    screens.updateRequiredPopup =
        dynamic_cast<UpdateRequiredPopup*>(popupDefs.At(CommonContentTypes::UpdateRequiredPopup).Get());
    screens.loadingOverlay = dynamic_cast<LoadingOverlay*>(overlayDefs.At(CommonContentTypes::LoadingOverlay).Get());
    screens.noInternetOverlay =
        dynamic_cast<NoInternetOverlay*>(overlayDefs.At(CommonContentTypes::NoInternetOverlay).Get());
    screens.idfaAuthorizationOverlay =
        dynamic_cast<IDFAAuthorizationOverlay*>(overlayDefs.At(CommonContentTypes::IDFAAuthorizationOverlay).Get());
    screens.consentOverlay = dynamic_cast<ConsentOverlay*>(overlayDefs.At("ConsentOverlay").Get());
    screens.adsNotReadyOverlay =
        dynamic_cast<AdsNotReadyOverlay*>(overlayDefs.At(AdContentTypes::AdsNotReadyOverlay).Get());
    return screens;
}

}  // namespace ZephyrNavigation
