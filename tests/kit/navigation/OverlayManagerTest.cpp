/*
 * Drives the overlay, popup and panel managers inside a platform Engine, stepping frames by hand
 * and checking what is shown and which events arrive. The overlay tests register bare views
 * through the shared fixture. The dimming tests build the common screens and follow a single
 * background object as it moves between the popup root and the overlay root. The back button tests
 * inject Escape samples and watch closing, panel changes and quit requests. Animated steps finish
 * in later frames, so those tests act, run for a while and then check, while a check straight
 * after a call pins down what happens inside it.
 */
#include <gtest/gtest.h>

#include "PopupFixture.h"
#include "kit/navigation/BlackenManager.h"
#include "kit/navigation/CommonScreens.h"
#include "kit/navigation/EscapeButton.h"
#include "kit/runtime/ZepLog.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"

using namespace ZephyrNavigation;
using navtest::NavigationFixture;

namespace {

using OverlayManagerTest = NavigationFixture;

TEST_F(OverlayManagerTest, OverlayWithoutAnimationReportsOpenedInsideOpen) {
    auto& view = AddOverlay("Plain");
    std::vector<std::string> events;
    overlays->Opened.Subscribe([&](const std::string& t) { events.push_back("opened " + t); });
    overlays->Open(std::make_shared<OverlayParams>("Plain", false, true, false));
    // No frame has run since Open, so an entry here can come only from inside the call. An
    // animated overlay would still be at its start scale at this point.
    EXPECT_EQ(events, std::vector<std::string>{"opened Plain"});
    EXPECT_TRUE(view.gameObject().ActiveSelf());
    overlays->Close();
    EXPECT_FALSE(view.gameObject().ActiveSelf()) << "closes at once as well";
    EXPECT_EQ(overlays->ActiveView(), nullptr);
    // Closing empties the active slot but remembers the view as the previous overlay.
    EXPECT_EQ(overlays->PreviousOverlayView(), &view);
}

TEST_F(OverlayManagerTest, AnimatedOverlayScalesInAndRefusesASecondOpenByType) {
    // The flag is static and shared by the whole test process, which is why the last line of the
    // test sets it back.
    ZephyrLog::ZepLog::IsDebugModeOn = true;
    auto& a = AddOverlay("A");
    AddOverlay<AdsNotReadyOverlay>("B");
    bool opened = false;
    overlays->Opened.Subscribe([&](const std::string&) { opened = true; });
    ASSERT_EQ(overlays->Open("A"), &a);
    // Open puts the view at its closed scale at once, and the growth to 1 happens in the frames
    // that follow. Opened is held back until that growth ends.
    EXPECT_NEAR(a.transform().LocalScale().x, OverlayView::ClosedScale, 1e-5f);
    EXPECT_FALSE(opened);
    // Opening by type name refuses while another overlay is active. Opening with a parameters
    // object replaces the active one instead, as the next test shows.
    EXPECT_EQ(overlays->Open("B"), nullptr);
    EXPECT_TRUE(logs.Contains("[ContentManagerBase] : Can NOT open B overlay because A is ALREADY active!"));
    // The two extra frames leave room for rounding in the summed frame times, so the last
    // animation step falls within the run.
    Run(OverlayView::OpeningDuration + 2 * Frame);
    EXPECT_TRUE(opened);
    EXPECT_FLOAT_EQ(a.transform().LocalScale().x, 1.0f);
    EXPECT_EQ(overlays->Open("Missing"), nullptr);
    overlays->Close();
    Run(OverlayView::ClosingDuration + 2 * Frame);
    // With the overlay closed there is no active view, so a click on the close button ends in an
    // error line and nothing else.
    overlays->CloseButtonClicked();
    EXPECT_TRUE(logs.Contains("[ContentManagerBase] : ActivePopupView is NULL!"));
    ZephyrLog::ZepLog::IsDebugModeOn = false;
}

TEST_F(OverlayManagerTest, AnOverlayOpenedOverAnotherClosesTheFirstAtOnce) {
    auto& a = AddOverlay("A");
    auto& b = AddOverlay("B");
    std::vector<std::string> events;
    overlays->Closed.Subscribe([&](const std::string& t) { events.push_back("closed " + t); });
    overlays->Opening.Subscribe([&](const std::string& t) { events.push_back("opening " + t); });
    overlays->Open("A");
    Run(OverlayView::OpeningDuration + 2 * Frame);

    // The parameters overload takes over the slot: A is closed without waiting for its closing
    // animation, since the checks below run before another frame does.
    EXPECT_EQ(overlays->Open(std::make_shared<OverlayParams>("B")), &b);
    EXPECT_FALSE(a.gameObject().ActiveSelf()) << "the first is no longer shown";
    EXPECT_EQ(overlays->PreviousOverlayView(), &a);
    EXPECT_EQ(overlays->ActiveView(), &b);
    // The first entry comes from opening A earlier. The other two come from the single call above,
    // and their order shows that A has reported closed before B starts to open.
    EXPECT_EQ(events, (std::vector<std::string>{"opening A", "closed A", "opening B"}));

    // Reopening the shown overlay and opening an undefined one leave it where it is.
    EXPECT_EQ(overlays->Open(std::make_shared<OverlayParams>("B")), &b);
    // An undefined type is turned down before the shown overlay is touched, so a mistyped name
    // does not close B.
    EXPECT_EQ(overlays->Open(std::make_shared<OverlayParams>("Missing")), nullptr);
    EXPECT_EQ(overlays->ActiveView(), &b);
    overlays->Close();
    Run(OverlayView::ClosingDuration + 2 * Frame);
    EXPECT_EQ(overlays->ActiveView(), nullptr);
    EXPECT_FALSE(a.gameObject().ActiveSelf());
    EXPECT_FALSE(b.gameObject().ActiveSelf());
    EXPECT_EQ(events.back(), "closed B");
}

// ---- Dimming, on the built common screens ----

struct DimmingTest : ::testing::Test {
    // The engine member is already constructed when this body runs, so the objects created here
    // have a running engine. The closing frame lets the new components begin before a test acts on
    // them.
    DimmingTest() {
        auto& nav = platform::GameObject::Create("Navigation");
        panels = &nav.AddComponent<PanelManager>();
        auto& panelCanvas = platform::GameObject::Create("PanelCanvas");
        panelCanvas.AddComponent<platform::Canvas>();
        CommonScreensSetup setup;
        setup.panelManager = panels;
        setup.panelRoot = &panelCanvas.transform();
        screens = BuildCommonScreens(setup);
        engine.RunFrame(Frame);
    }
    void Run(float seconds) { engine.RunFor(seconds, Frame); }
    platform::GameObject& Background() { return *screens.background; }
    // The parent is read afresh on each call because the dimming is moved between roots during a
    // test.
    platform::Transform* BackgroundParent() { return Background().transform().Parent(); }
    float Alpha() { return Background().GetComponent<platform::RawImage>()->color().a; }

    static constexpr float Frame = 1.0f / 60.0f;
    // Declared before the engine, so it is constructed first and destroyed last, and it is still
    // there while the engine shuts down.
    platform::LogCapture logs;
    platform::Engine engine;
    PanelManager* panels = nullptr;
    CommonScreens screens;
};

TEST_F(DimmingTest, OverlayOverAPopupMovesTheDimmingUnderTheOverlayRootAndBack) {
    EXPECT_FALSE(Background().ActiveSelf());
    screens.popupManager->Register(CommonContentTypes::UpdateRequiredPopup);
    Run(0.5f);
    ASSERT_TRUE(screens.popupManager->CompareActiveContentType(CommonContentTypes::UpdateRequiredPopup));
    EXPECT_TRUE(Background().ActiveSelf());
    EXPECT_EQ(BackgroundParent(), &screens.popupRoot->transform());
    // Index 0 makes the dimming the first child of its root, so the popup views under the same
    // root come after it.
    EXPECT_EQ(Background().transform().GetSiblingIndex(), 0);

    screens.overlayManager->Open(AdContentTypes::AdsNotReadyOverlay);
    // Checked before a frame runs: the dimming changes root within the Open call, not when the
    // overlay's animation ends.
    EXPECT_EQ(BackgroundParent(), &screens.overlayRoot->transform());
    EXPECT_EQ(Background().transform().GetSiblingIndex(), 0);
    Run(0.5f);
    screens.overlayManager->Close();
    Run(0.5f);
    EXPECT_EQ(screens.overlayManager->ActiveView(), nullptr);
    // Closing the overlay must not hide the dimming while a popup still needs it; it goes back to
    // the popup root instead.
    EXPECT_TRUE(Background().ActiveSelf());
    EXPECT_EQ(BackgroundParent(), &screens.popupRoot->transform()) << "back under the popup, which is still shown";

    screens.popupManager->Close();
    Run(0.5f);
    EXPECT_FALSE(Background().ActiveSelf()) << "hidden once every popup closed";
}

TEST_F(DimmingTest, LastPopupClosingUnderAnOverlayKeepsTheDimming) {
    screens.popupManager->Register(CommonContentTypes::UpdateRequiredPopup);
    Run(0.5f);
    screens.overlayManager->Open(CommonContentTypes::NoInternetOverlay);
    // The popup closes while the overlay is up. Hiding the dimming on the last popup's close,
    // without looking at the overlay, would fail the checks below.
    screens.popupManager->Close();
    Run(1.0f);
    EXPECT_EQ(screens.popupManager->ActiveView(), nullptr);
    EXPECT_TRUE(Background().ActiveSelf());
    EXPECT_EQ(BackgroundParent(), &screens.overlayRoot->transform());
    screens.overlayManager->Close();
    Run(0.5f);
    // Now neither a popup nor an overlay is left, so the dimming goes.
    EXPECT_FALSE(Background().ActiveSelf());
}

TEST_F(DimmingTest, AnOverlayReplacingAnotherKeepsOneDimmingThatGoesWithTheLast) {
    auto& overlays = *screens.overlayManager;
    overlays.Open(CommonContentTypes::NoInternetOverlay);
    Run(0.5f);
    // These parameters carry their own content type, so none is passed. This overload replaces the
    // shown overlay, and the dimming has to survive one overlay closing and the next opening in
    // the same call.
    overlays.Open(std::make_shared<LoadingOverlayParams>());
    EXPECT_TRUE(overlays.CompareActiveContentType(CommonContentTypes::LoadingOverlay));
    EXPECT_FALSE(screens.noInternetOverlay->gameObject().ActiveSelf());
    EXPECT_TRUE(Background().ActiveSelf());
    EXPECT_EQ(BackgroundParent(), &screens.overlayRoot->transform());
    // A single Close is enough: the overlay that was replaced does not come back.
    overlays.Close();
    Run(0.5f);
    EXPECT_EQ(overlays.ActiveView(), nullptr);
    EXPECT_FALSE(Background().ActiveSelf()) << "nothing is shown any more";
}

TEST_F(DimmingTest, TransparentPopupHasAlphaZeroFromOpeningToClosed) {
    const float initial = Alpha();
    ASSERT_GT(initial, 0.0f);
    // Popups listed here are shown with a fully transparent dimming. The object is still used, but
    // its alpha is 0.
    screens.popupManager->_popupsWithTransparentBackground = {CommonContentTypes::UpdateRequiredPopup};
    std::vector<float> seen;
    // Each subscriber samples the alpha at the moment of its event, which catches a brief wrong
    // value that a check after the run would miss.
    screens.popupManager->Opening.Subscribe([&](const std::string&) { seen.push_back(Alpha()); });
    screens.popupManager->Closing.Subscribe([&](const std::string&) { seen.push_back(Alpha()); });
    screens.popupManager->Closed.Subscribe([&](const std::string&) { seen.push_back(Alpha()); });
    screens.popupManager->Register(CommonContentTypes::UpdateRequiredPopup);
    Run(0.5f);
    EXPECT_EQ(Alpha(), 0.0f);
    screens.popupManager->Close();
    Run(0.5f);
    // Alpha is 0 at Opening and at Closing, and has its initial value again by the time this
    // Closed subscriber runs, so the next popup starts from the normal dimming.
    EXPECT_EQ(seen, (std::vector<float>{0.0f, 0.0f, initial}));
    // Transparency changes the alpha and leaves the colour's red channel as it was.
    EXPECT_EQ(Background().GetComponent<platform::RawImage>()->color().r, CommonScreensPalette::Dimming.r);
}

TEST_F(DimmingTest, ListedElementIsLiftedAboveTheDimmingWhileItsContentIsShown) {
    auto& panelCanvas = *engine.scene().Find("PanelCanvas");
    auto& coins = platform::GameObject::Create("Coins", &panelCanvas.transform());
    auto& other = platform::GameObject::Create("Other", &panelCanvas.transform());
    // Rebuild the manager's list: it records the original parents at creation.
    auto& host = platform::GameObject::Create("Lifter");
    // The object stays inactive while the component's fields are filled, so that on activation the
    // manager finds its roots, managers and list in place.
    host.SetActive(false);
    auto& lifter = host.AddComponent<BlackenManager>();
    lifter._popupRoot = screens.popupRoot;
    lifter._overlayRoot = screens.overlayRoot;
    lifter._backgroundObject = screens.background;
    lifter.PopupManager = screens.popupManager;
    lifter.OverlayManager = screens.overlayManager;
    // A control entry: no content named "Nothing" is opened here, so this object must keep its
    // parent throughout.
    lifter._nonBlockedObjects.push_back({&other, nullptr, {"Nothing"}});
    lifter._nonBlockedObjects.push_back({&coins, nullptr, {AdContentTypes::AdsNotReadyOverlay}});
    host.SetActive(true);

    screens.overlayManager->Open(AdContentTypes::AdsNotReadyOverlay);
    // The listed object becomes a child of the dimming object itself, which is how it ends up
    // above it.
    EXPECT_EQ(coins.transform().Parent(), &Background().transform());
    EXPECT_EQ(other.transform().Parent(), &panelCanvas.transform());
    screens.overlayManager->Close();
    Run(0.5f);
    EXPECT_EQ(coins.transform().Parent(), &panelCanvas.transform());
    EXPECT_EQ(coins.transform().GetSiblingIndex(), 0) << "returned as its original parent's first child";
}

// ---- Back button ----

struct BackButtonTest : NavigationFixture {
    // Provides the two panels that the Escape tests move between, plus the listener that turns key
    // samples into navigation.
    BackButtonTest() {
        AddPanel("MainMenuPanel");
        AddPanel("InGamePanel");
        platform::GameObject::Create("Escape").AddComponent<EscapeButtonListener>();
    }
    // Injects a key down followed by a key up. Nothing is handled until the engine runs a frame,
    // so callers step one afterwards. It is static so that the plain test below can use it without
    // the fixture.
    static void Press() {
        platform::Input::Inject(platform::KeySample{platform::KeyCode::Escape, true});
        platform::Input::Inject(platform::KeySample{platform::KeyCode::Escape, false});
    }
};

TEST(BackButton, TwoPressesOnTheMainMenuQuitOnlyWhenLessThanASecondApart) {
    struct Case {
        float gap;
        bool quits;
    };
    // The limit is strict: a gap of 0.999 s quits, while exactly 1 s counts as a new first press.
    for (Case c : {Case{0.999f, true}, Case{1.0f, false}}) {
        platform::Engine local;
        // The time of the last request is static and outlives each local engine. Without this
        // reset, the first press of the second case would be measured against a press from the
        // first.
        Nav::_lastQuitRequested = ZephyrUtils::DateTimeExtensions::MinValue;
        auto& nav = platform::GameObject::Create("Navigation");
        auto& localPanels = nav.AddComponent<PanelManager>();
        auto& menu = platform::GameObject::Create("Menu");
        menu.SetActive(false);
        auto& view = menu.AddComponent<navtest::TestPanel>();
        localPanels.AddDefinition("MainMenuPanel", platform::Ref<ContentBase>(&view));
        platform::GameObject::Create("Escape").AddComponent<EscapeButtonListener>();
        localPanels.Open("MainMenuPanel");
        local.RunFrame(0.01f);

        BackButtonTest::Press();
        local.RunFrame(0.01f);
        EXPECT_FALSE(local.QuitRequested()) << "the first press only records the time";
        BackButtonTest::Press();
        // The second press is handled in a frame that is itself as long as the gap, so the two
        // handled presses lie exactly that far apart.
        local.RunFrame(c.gap);
        EXPECT_EQ(local.QuitRequested(), c.quits) << "gap " << c.gap;
    }
}

TEST_F(BackButtonTest, PopupWithACloseButtonClosesAndThePanelChangesInTheSamePress) {
    AddPopup("A", true);
    panels->Open("InGamePanel");
    popups->Register("A");
    Run(0.5f);
    ASSERT_EQ(ActivePopup(), "A");
    std::vector<std::string> events;
    popups->Closing.Subscribe([&](const std::string& t) { events.push_back("popup closing " + t); });
    panels->Closing.Subscribe([&](const std::string& t) { events.push_back("panel closing " + t); });
    Press();
    Frames(1);
    // Both entries appear after one frame: a single press closes the popup first and then starts
    // leaving the panel, without a second press.
    EXPECT_EQ(events, (std::vector<std::string>{"popup closing A", "panel closing InGamePanel"}));
    Run(0.5f);
    EXPECT_TRUE(panels->CompareActiveContentType("MainMenuPanel"));
    EXPECT_EQ(ActivePopup(), "");
    EXPECT_FALSE(engine.QuitRequested());
}

TEST_F(BackButtonTest, PopupWithoutACloseButtonStaysAndNoMainMenuMeansNoChange) {
    AddPopup("A");
    panels->Open("InGamePanel");
    popups->Register("A");
    Run(0.5f);
    // Calls the handler directly, without key samples or the listener. The popup has no close
    // button and so stays, yet the panel beneath it still changes to the main menu.
    HandleEscapeButton();
    Run(0.5f);
    EXPECT_EQ(ActivePopup(), "A");
    EXPECT_TRUE(panels->CompareActiveContentType("MainMenuPanel"));

    // A game without a main menu keeps its panel instead of ending up with none.
    panels->Definitions().Remove("MainMenuPanel");
    // Goes back to the game panel, so that the next Escape would have to change panels if a main
    // menu were defined.
    panels->ChangePanel("InGamePanel");
    Run(0.5f);
    HandleEscapeButton();
    Run(0.5f);
    EXPECT_TRUE(panels->CompareActiveContentType("InGamePanel"));
}

}  // namespace
