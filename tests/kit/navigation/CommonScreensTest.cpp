/*
 * Builds the common popups, overlays and loading panel on a small scene and drives them with
 * injected pointer input and raised events. The fixture replaces the edges with recorders: opened
 * URLs, tracking requests and analytics reports end up in lists that the tests read. Time moves
 * only when a test runs frames, so a test can look at the state right after an event, then run on
 * until the animation is over. The backend is not started; its events are raised by hand.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "kit/backend/ZepGm.h"
#include "kit/backend/ZepGmControllerBase.h"
#include "kit/navigation/CommonScreens.h"
#include "kit/navigation/CommonUiController.h"
#include "kit/navigation/ITrackingAuthorization.h"
#include "kit/navigation/Nav.h"
#include "kit/navigation/NavigationAnalytics.h"
#include "kit/runtime/InternetConnectionController.h"
#include "kit/runtime/ZepLog.h"
#include "platform/app/Application.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "testsupport/tempdir/TempDir.h"

using namespace ZephyrNavigation;
using platform::GameObject;

namespace {

// A tracking controller whose events the tests raise and whose operations it records.
struct RecordingTracking final : ITrackingAuthorization {
    // The two flags as passed on by the overlay, to be compared with those the custom UI event was
    // raised with.
    struct Request {
        bool atStart;
        bool initial;
    };
    platform::Event<bool, bool> customUi;
    platform::Event<ZephyrGM::IDFAAuthorizationStatus> status;
    std::vector<Request> requests;
    int callbacks = 0;

    platform::Event<bool, bool>& CustomUiAuthorizationInitiated() override { return customUi; }
    platform::Event<ZephyrGM::IDFAAuthorizationStatus>& AuthorizationStatusChanged() override { return status; }
    void RequestAuthorization(bool atStart, bool initial) override { requests.push_back({atStart, initial}); }
    void ExecuteCallback() override { ++callbacks; }
};

// The common screens on a panel canvas, with the preferences store in a fresh folder and every
// outside hook (URL opener, tracking controller, analytics) recorded.
struct CommonScreensTest : ::testing::Test {
    static constexpr float Frame = 1.0f / 60.0f;

    // The store is opened first because the screens keep values in it, such as the overlay's show
    // count. A fresh folder makes that count start at zero in each test. The tracking object is
    // handed over before the screens are built, and the frame at the end lets the new components
    // start.
    CommonScreensTest() {
        platform::Prefs::Open(dir.string());
        CommonUiController::Initialize(&tracking);
        platform::Application::SetUrlOpener([this](const std::string& url) {
            // Returning true reports the URL as opened, so no browser is involved.
            urls.push_back(url);
            return true;
        });
        report = NavigationAnalytics::Report().Subscribe(
            [this](const std::string& name, const NavigationAnalytics::Parameters& p) {
                reports.push_back({name, p});
            });

        auto& nav = GameObject::Create("Navigation");
        panels = &nav.AddComponent<PanelManager>();
        // Panels get a canvas of their own, apart from those of the popups and overlays.
        auto& panelCanvas = GameObject::Create("PanelCanvas");
        panelCanvas.AddComponent<platform::Canvas>();
        CommonScreensSetup setup;
        setup.panelManager = panels;
        setup.panelRoot = &panelCanvas.transform();
        setup.navigation = &nav.AddComponent<KorNavigation>();
        setup.tracking = &tracking;
        screens = BuildCommonScreens(setup);
        engine.RunFrame(Frame);
    }
    // Runs before the members are destroyed, so the store is closed while its folder still exists.
    ~CommonScreensTest() override { platform::Prefs::Close(); }

    void Run(float seconds) { engine.RunFor(seconds, Frame); }
    static platform::Vector2 CentreOf(GameObject& go) {
        // Lays out first, as the rectangle could otherwise date from before the last change.
        platform::UiSystem::UpdateLayout();
        return platform::RectTransform::Of(go).ScreenRect().center();
    }
    void Tap(GameObject& go) { Tap(CentreOf(go)); }
    // Press and release go into separate frames, so the UI handles the press before the release
    // arrives.
    void Tap(platform::Vector2 at) {
        platform::Input::Inject(platform::PointerSample{platform::PointerPhase::Down, at});
        engine.RunFrame(Frame);
        platform::Input::Inject(platform::PointerSample{platform::PointerPhase::Up, at});
        engine.RunFrame(Frame);
    }
    // Imitates the end of a successful handshake without a server. The player id is set before the
    // event is raised, so listeners already find it.
    void MarkBackendInitialized() {
        ZephyrGM::ZepGm::PlayerId = 7;
        ZephyrGM::ZepGm::Initialized().Raise(ZephyrGM::ZepGm::Parameters(), ZephyrGM::ZepGm::GameSettings);
    }
    std::string ActiveOverlay() {
        // An empty text means that no overlay is active.
        auto* view = screens.overlayManager->ActiveView();
        return view ? view->ContentType : std::string();
    }

    struct Report {
        std::string name;
        NavigationAnalytics::Parameters parameters;
    };

    // The order of these members matters. The folder comes first because the path is taken from
    // it, and it is destroyed last.
    testsupport::TempDir _tempDir{"popups"};
    std::filesystem::path dir = _tempDir.Path();
    std::vector<std::string> urls;
    RecordingTracking tracking;
    // References into the tracking recorder, so they have to stay below it.
    std::vector<RecordingTracking::Request>& requests = tracking.requests;
    int& callbacks = tracking.callbacks;
    std::vector<Report> reports;
    platform::ScopedConnection report;
    platform::LogCapture logs;
    // Declared after the recorders that the scene's objects point to, so it is destroyed before
    // them.
    platform::Engine engine;
    PanelManager* panels = nullptr;
    CommonScreens screens;
};

TEST_F(CommonScreensTest, EveryViewIsDefinedUnderItsContentTypeAndStartsHidden) {
    EXPECT_EQ(Nav::Popup(), screens.popupManager.Get());
    EXPECT_EQ(Nav::Overlay(), screens.overlayManager.Get());
    EXPECT_EQ(screens.popupManager->GetPopupView("UpdateRequiredPopup"), screens.updateRequiredPopup.Get());
    for (const char* type :
         {"LoadingOverlay", "NoInternetOverlay", "IDFAAuthorizationOverlay", "ConsentOverlay", "AdsNotReadyOverlay"}) {
        OverlayView* view = screens.overlayManager->GetOverlayView(type);
        ASSERT_NE(view, nullptr) << type;
        EXPECT_FALSE(view->gameObject().ActiveSelf()) << type;
    }
    EXPECT_EQ(panels->GetPanelView("LoadingPanel"), screens.loadingPanel.Get());
    // Overlays sort above popups, so an overlay covers an open popup.
    EXPECT_GT(screens.overlayManager->gameObject().GetComponent<platform::Canvas>()->sortingOrder(),
              screens.popupManager->gameObject().GetComponent<platform::Canvas>()->sortingOrder());
}

TEST_F(CommonScreensTest, UpdateRequiredRegistersTheStackPopupWhoseOkOpensTheStorePage) {
    // The settings are static and could still hold values from another test.
    ZephyrGM::ZepGm::GameSettings = ZephyrGM::ZepGmGameSettings();
    panels->Open("LoadingPanel");
    ZephyrGM::ZepGmControllerBase::UpdateRequired().Raise();
    // Raising the event only queues the popup; it becomes the active one in the frames that
    // follow.
    ASSERT_EQ(screens.popupManager->WaitList().Count(), 1);
    EXPECT_EQ(screens.popupManager->WaitList().PeekStack()->Params->NavigationType, NavigationType::Stack);
    // Half a second lets the opening finish before the button is tapped.
    Run(0.5f);
    ASSERT_TRUE(screens.popupManager->CompareActiveContentType("UpdateRequiredPopup"));

    Tap(screens.updateRequiredPopup->OkButton->gameObject());
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0], ZephyrGM::ZepGm::StorePageUrl());
    Run(0.5f);
    EXPECT_TRUE(screens.popupManager->CompareActiveContentType("UpdateRequiredPopup")) << "the OK button leaves it up";
}

TEST_F(CommonScreensTest, LaterClosesAtOnceRunsTheCallbackAndReportsOnceTheBackendIsInitialized) {
    // The flags are at start and initial, in that order. They come back in the report below as
    // AtStart "True" and IsInitial "False".
    tracking.customUi.Raise(true, false);
    EXPECT_EQ(ActiveOverlay(), "IDFAAuthorizationOverlay");
    EXPECT_EQ(IDFAAuthorizationOverlay::_totalShowCount(), 1);
    IDFAAuthorizationOverlay& overlay = *screens.idfaAuthorizationOverlay;
    EXPECT_EQ(overlay._headerText->text(), IDFAAuthorizationOverlay::HeaderDefault);
    EXPECT_EQ(overlay._descriptionText->text(), IDFAAuthorizationOverlay::DescriptionDefault);
    EXPECT_TRUE(overlay.IsGlowing());
    Run(0.5f);

    Tap(overlay._laterButton->gameObject());
    EXPECT_EQ(callbacks, 1);
    EXPECT_TRUE(requests.empty());
    // The button is disabled at once, while the overlay is still closing, so a second tap cannot
    // run the callback again.
    EXPECT_FALSE(overlay._laterButton->interactable());
    EXPECT_FALSE(overlay.IsGlowing());
    EXPECT_EQ(overlay._glowImage->color().a, 1.0f);
    Run(0.5f);
    EXPECT_EQ(ActiveOverlay(), "");
    EXPECT_TRUE(reports.empty()) << "the report waits for the backend";

    // The report made by the tap was held back and goes out now, with the values from the time of
    // the tap.
    MarkBackendInitialized();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].name, "ATTCustomOverlay");
    using V = NavigationAnalytics::Value;
    NavigationAnalytics::Parameters expected{{"AbTestId", V(0)},     {"AbTestGroup", V(0)},     {"Result", V("Later")},
                                             {"AtStart", V("True")}, {"IsInitial", V("False")}, {"Count", V(1)}};
    // The parameters are a sequence, so this comparison covers their order as well as their
    // values.
    EXPECT_EQ(reports[0].parameters, expected);
}

TEST_F(CommonScreensTest, AllowKeepsTheOverlayUntilTheStatusChanges) {
    // With the backend ready beforehand, the report goes out at the tap and is not held back.
    MarkBackendInitialized();
    tracking.customUi.Raise(false, true);
    Run(0.5f);
    IDFAAuthorizationOverlay& overlay = *screens.idfaAuthorizationOverlay;
    Tap(overlay._allowButton->gameObject());
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_FALSE(requests[0].atStart);
    EXPECT_TRUE(requests[0].initial);
    // A full second without a status change must not close the overlay: the request alone is no
    // answer.
    Run(1.0f);
    EXPECT_EQ(ActiveOverlay(), "IDFAAuthorizationOverlay");
    ASSERT_EQ(reports.size(), 1u);
    // Position 2 is "Result" in the order of the list that the Later test spells out; position 5,
    // read further down, is "Count".
    EXPECT_EQ(std::get<std::string>(reports[0].parameters[2].second), "Allow");

    tracking.status.Raise(ZephyrGM::IDFAAuthorizationStatus::Authorized);
    Run(0.5f);
    EXPECT_EQ(ActiveOverlay(), "");

    // A second open in the same run: each click still runs its handler once.
    tracking.customUi.Raise(false, false);
    Run(0.5f);
    EXPECT_TRUE(overlay._allowButton->interactable());
    Tap(overlay._allowButton->gameObject());
    // One more request and one more report than before. Handlers subscribed again at each opening
    // would have run twice here.
    EXPECT_EQ(requests.size(), 2u);
    EXPECT_EQ(reports.size(), 2u);
    EXPECT_EQ(std::get<int32_t>(reports[1].parameters[5].second), 2);
}

TEST_F(CommonScreensTest, TrackingRequestWaitsForTheActiveOverlayToClose) {
    screens.overlayManager->Open("AdsNotReadyOverlay");
    // Another overlay is active, so this request waits for its turn without replacing it.
    tracking.customUi.Raise(true, true);
    EXPECT_EQ(ActiveOverlay(), "AdsNotReadyOverlay");
    Run(0.5f);
    screens.overlayManager->Close();
    Run(0.5f);
    EXPECT_EQ(ActiveOverlay(), "IDFAAuthorizationOverlay");
    // The flags survive the wait and reach the overlay when it finally opens.
    EXPECT_TRUE(screens.idfaAuthorizationOverlay->Params()->OpenedAtStart);
}

TEST_F(CommonScreensTest, NoInternetOverlayClosesOnTheFirstChangeToConnected) {
    using ZephyrUtils::InternetConnectionController;
    InternetConnectionController::SetHasConnection(false);
    screens.overlayManager->Open("NoInternetOverlay");
    Run(0.5f);
    // Setting the same value again is not a change, so the overlay has to stay.
    InternetConnectionController::SetHasConnection(false);
    Run(0.5f);
    EXPECT_EQ(ActiveOverlay(), "NoInternetOverlay");
    InternetConnectionController::SetHasConnection(true);
    Run(0.5f);
    EXPECT_EQ(ActiveOverlay(), "");
}

TEST_F(CommonScreensTest, TapOnAConsentLinkOpensItsUrl) {
    screens.overlayManager->Open("ConsentOverlay");
    Run(0.5f);
    platform::Text& text = *screens.consentOverlay->_linkText;
    // Find a point over the first link by scanning the label.
    platform::UiSystem::UpdateLayout();
    platform::Rect r = platform::RectTransform::Of(text.gameObject()).ScreenRect();
    std::optional<platform::Vector2> onLink;
    // Steps of two pixels across the label. Both loops stop at the first hit, because each of them
    // checks onLink.
    for (float y = r.y; y < r.y + r.height && !onLink; y += 2)
        for (float x = r.x; x < r.x + r.width && !onLink; x += 2)
            if (text.GetLinkAt({x, y}) == "https://inkstride.example/privacy") onLink = platform::Vector2(x, y);
    ASSERT_TRUE(onLink.has_value());
    Tap(*onLink);
    EXPECT_EQ(urls, std::vector<std::string>{"https://inkstride.example/privacy"});
    Tap(platform::Vector2(r.x + 1, r.y + 1));  // a corner of the card without a link
    // The count is still 1, so a tap beside the links opens nothing.
    EXPECT_EQ(urls.size(), 1u);
}

TEST_F(CommonScreensTest, ZepButtonDraggedOffAndReleasedDoesNotClickAndScalesBack) {
    screens.overlayManager->Open("ConsentOverlay");
    Run(0.5f);
    // The close button must be a ZepButton; any other type would give a null pointer here.
    ZepButton& close = *dynamic_cast<ZepButton*>(screens.consentOverlay->CloseButton.Get());
    int clicks = 0;
    close.onClick.Subscribe([&] { ++clicks; });
    const platform::Vector2 at = CentreOf(close.gameObject());
    platform::Input::Inject(platform::PointerSample{platform::PointerPhase::Down, at});
    // Holds long enough for the scale to reach its pressed value.
    Run(0.3f);
    EXPECT_TRUE(close.isPressed);
    EXPECT_NEAR(close.transform().LocalScale().x, ZepButton::PressedScale, 1e-3f);
    // 300 pixels away on both axes is off the button while the pointer is still down. The button
    // then loses its target but waits for the release.
    platform::Input::Inject(platform::PointerSample{platform::PointerPhase::Move, at - platform::Vector2(300, 300)});
    Run(0.3f);
    EXPECT_FALSE(close.isTargeted);
    // The release comes outside the button, so it ends the press and restores the scale without a
    // click.
    platform::Input::Inject(platform::PointerSample{platform::PointerPhase::Up, at - platform::Vector2(300, 300)});
    Run(0.3f);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(close.isPressed);
    EXPECT_NEAR(close.transform().LocalScale().x, 1.0f, 1e-3f);

    Tap(close.gameObject());
    EXPECT_EQ(clicks, 1) << "a release over the button clicks";
    Run(0.5f);
    EXPECT_EQ(ActiveOverlay(), "") << "the close button closed the overlay";
}

TEST_F(CommonScreensTest, LoadingPanelReportsItsCloseOnceWithoutSuccess) {
    int closes = 0;
    // Starts as true, so the false checked below can only come from the callback.
    bool success = true;
    auto params = std::make_shared<PanelParams>("LoadingPanel");
    params->CloseCallback = [&](bool ok) {
        ++closes;
        success = ok;
    };
    panels->Open(params);
    Run(0.1f);
    panels->Close();
    // No frame runs between Close and these checks: the callback and the change of the active view
    // both happen inside the call.
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(success);
    EXPECT_EQ(panels->ActiveView(), nullptr);
}

}  // namespace
