/*
 * Drives the popup manager through an engine and checks request order, gating, blacklists,
 * animations, restoring, closing and popups whose content is prepared asynchronously. The manager
 * tests add their views, register requests and then run frames, because a request is opened by a
 * later frame and not inside Register. Results are read from the fixture's event records, from
 * extra subscriptions or from the manager's active view. Two tests at the top cover the waiting
 * list and the parameter classes without an engine.
 */
#include <gtest/gtest.h>

#include "PopupFixture.h"
#include "kit/navigation/AsyncPopupView.h"
#include "kit/navigation/StackQueue.h"
#include "kit/runtime/ZepLog.h"
#include "platform/core/Log.h"

using namespace ZephyrNavigation;
using navtest::NavigationFixture;
using navtest::TestPopup;

namespace {

using PopupManagerTest = NavigationFixture;

// Written front to back, the list becomes [1], [2, 1] and then [2, 1, 3]. Pop and PeekStack work
// at the front, Dequeue and PeekQueue at the back, so Dequeue returns the 3 that was enqueued last
// and not the 1 that was enqueued first.
TEST(StackQueue, PushGoesToTheFrontEnqueueToTheBack) {
    StackQueue<int> list;
    list.Enqueue(1);
    list.Push(2);
    list.Enqueue(3);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(*list.PeekStack(), 2);
    EXPECT_EQ(*list.PeekQueue(), 3);
    EXPECT_TRUE(list.CheckIfExists(1));
    EXPECT_EQ(list.Dequeue(), 3);
    EXPECT_EQ(list.Pop(), 2);
    EXPECT_EQ(list.Pop(), 1);
    // An empty list answers with nullopt or a null pointer, so callers must check before they
    // dereference.
    EXPECT_EQ(list.Pop(), std::nullopt);
    EXPECT_EQ(list.PeekStack(), nullptr);
}

// `a` and `a2` differ in navigation type and force flag but still count as equal. Their hashes
// must agree too, or hashed containers would treat them as different requests.
TEST(PopupParamsTest, EqualityIsByContentTypeAndAsyncCopyKeepsTheRequest) {
    PopupParams a("A"), a2("A", NavigationType::Stack, true), b("B");
    EXPECT_TRUE(a == a2);
    EXPECT_FALSE(a == b);
    EXPECT_FALSE(a.Equals(nullptr));
    EXPECT_EQ(std::hash<PopupParams>()(a), std::hash<PopupParams>()(a2));

    AsyncPopupParams copy(a2, 5);
    EXPECT_EQ(copy.ContentType(), "A");
    EXPECT_EQ(copy.NavigationType, NavigationType::Stack);
    EXPECT_TRUE(copy.ForceShow);
    EXPECT_TRUE(copy.ShowLoadingOverlay);
    EXPECT_EQ(copy.LoadingOverlayContentType, "LoadingOverlay");
    // An empty overlay name falls back to the default one, while a non-empty name is kept.
    EXPECT_EQ(AsyncPopupParams("X", -1, true, std::string()).LoadingOverlayContentType, "LoadingOverlay");
    EXPECT_EQ(AsyncPopupParams("X", -1, true, std::string("Spinner")).LoadingOverlayContentType, "Spinner");
}

TEST_F(PopupManagerTest, StackRequestJumpsTheQueueAndQueueRequestsKeepTheirOrder) {
    for (const char* type : {"X", "A", "B", "C"}) AddPopup(type);
    popups->Register("X");
    Run(0.5f);
    ASSERT_EQ(ActivePopup(), "X");

    // X has already left the waiting list. The three requests build [A], [A, B] and then [C, A,
    // B], and since the next popup is taken from the front they open as C, A, B.
    popups->Register(std::make_shared<PopupParams>("A", NavigationType::Queue));
    popups->Register(std::make_shared<PopupParams>("B", NavigationType::Queue));
    popups->Register(std::make_shared<PopupParams>("C", NavigationType::Stack));
    EXPECT_TRUE(popups->ExistsInQueue("C"));  // front
    EXPECT_TRUE(popups->ExistsInQueue("B"));  // back
    EXPECT_FALSE(popups->ExistsInQueue("X"));
    Run(0.5f);
    EXPECT_EQ(ActivePopup(), "X") << "a waiting request never replaces the active popup";

    RunClosingEachPopup(5.0f);
    EXPECT_EQ(opened, (std::vector<std::string>{"X", "C", "A", "B"}));
    EXPECT_TRUE(popups->IsQueueStackEmpty());
    EXPECT_EQ(ActivePopup(), "");
}

TEST_F(PopupManagerTest, RequestWhileTheGateIsShutBecomesAStackRequest) {
    AddPopup("A");
    AddPopup("B");
    popups->ShouldOpenPopup = false;
    auto a = std::make_shared<PopupParams>("A", NavigationType::Queue);
    popups->Register(a);
    popups->Register(std::make_shared<PopupParams>("B", NavigationType::Queue));
    // The manager rewrites NavigationType in the caller's own shared object, so the change is
    // visible through `a`. Both requests are therefore pushed to the front, giving [A] and then
    // [B, A], and B opens first although A was registered earlier.
    EXPECT_EQ(a->NavigationType, NavigationType::Stack);
    ASSERT_NE(popups->WaitList().PeekStack(), nullptr);
    EXPECT_EQ(popups->WaitList().PeekStack()->Params->ContentType(), "B");

    Run(1.0f);
    EXPECT_EQ(ActivePopup(), "") << "nothing opens while ShouldOpenPopup is false";
    popups->ShouldOpenPopup = true;
    RunClosingEachPopup(3.0f);
    EXPECT_EQ(opened, (std::vector<std::string>{"B", "A"}));
}

TEST_F(PopupManagerTest, BlacklistedPopupWaitsForThePanelChangeAndOpensOneFrameLater) {
    AddPanel("Menu");
    AddPanel("Shop");
    AddPanel("Game");
    AddPopup("A");
    // A is barred on Menu and Shop but not on Game, so the first panel change must not release it
    // and the second must.
    popups->_panelBlackListDictionary["Menu"] = ListContainer{"A"};
    popups->_panelBlackListDictionary["Shop"] = ListContainer{"A"};
    panels->Open("Menu");
    Frames(1);

    auto a = std::make_shared<PopupParams>("A", NavigationType::Queue);
    popups->Register(a);
    // Being blacklisted on the active panel converts the request in the same way as a shut gate
    // does.
    EXPECT_EQ(a->NavigationType, NavigationType::Stack);
    Run(1.0f);
    EXPECT_EQ(ActivePopup(), "");

    // A panel on which it is blacklisted as well: it keeps waiting.
    panels->ChangePanel("Shop");
    Run(1.0f);
    ASSERT_TRUE(panels->CompareActiveContentType("Shop"));
    EXPECT_EQ(ActivePopup(), "");

    uint64_t panelOpeningFrame = 0;
    // Subscribed after Menu and Shop have opened, so the frame recorded here is the one in which
    // Game opens.
    panels->Opening.Subscribe([&](const std::string&) { panelOpeningFrame = platform::Time::frameCount(); });
    panels->ChangePanel("Game");
    Run(0.5f);
    ASSERT_EQ(ActivePopup(), "A");
    // A single opening in total also shows that A did not appear briefly during the change to
    // Shop.
    ASSERT_EQ(openingFrames.size(), 1u);
    EXPECT_EQ(openingFrames[0], panelOpeningFrame + 1);
}

TEST_F(PopupManagerTest, ForceShowOpensAlthoughBlacklistedButOnlyWhenNoPopupIsActive) {
    AddPanel("Menu");
    AddPopup("X");
    AddPopup("F");
    popups->_panelBlackListDictionary["Menu"] = ListContainer{"F"};
    panels->Open("Menu");
    popups->Register("X");
    Run(0.5f);
    ASSERT_EQ(ActivePopup(), "X");

    // F is barred on Menu, yet the force flag overrides that. It does not override the active
    // popup: F waits for the whole second and opens after X is closed, with Menu still the active
    // panel.
    popups->Register(std::make_shared<PopupParams>("F", NavigationType::Stack, true));
    Run(1.0f);
    EXPECT_EQ(ActivePopup(), "X");
    popups->Close();
    Run(0.5f);
    EXPECT_EQ(ActivePopup(), "F");
    EXPECT_TRUE(panels->CompareActiveContentType("Menu"));
}

TEST_F(PopupManagerTest, NoDuplicateTypeIsDroppedWhileActiveOrWaiting) {
    // The debug flag is static and shared by the whole process, so it is switched on for the lines
    // read below and switched off again before the test ends.
    ZephyrLog::ZepLog::IsDebugModeOn = true;
    AddPopup("A");
    popups->_noDuplicateList = ListContainer{"A"};
    int incoming = 0;
    popups->IncomingPopupScreen.Subscribe([&] { ++incoming; });
    popups->Register("A");
    popups->Register("A");  // waiting
    Run(0.5f);
    popups->Register("A");  // active
    ZephyrLog::ZepLog::IsDebugModeOn = false;
    // Of the three requests only the first is accepted: the second finds A waiting and the third
    // finds it active. Dropped requests do not raise IncomingPopupScreen.
    EXPECT_EQ(incoming, 1);
    EXPECT_EQ(popups->WaitList().Count(), 0);
    EXPECT_TRUE(logs.Contains("[PopupManager] : Same content with type A exists in queue. Discarding..."));
}

TEST_F(PopupManagerTest, CloseButtonIsHiddenDuringBothAnimations) {
    TestPopup& popup = AddPopup("A", true);
    platform::GameObject& button = popup.CloseButton->gameObject();
    popups->Register("A");
    Frames(2);
    ASSERT_EQ(ActivePopup(), "A");
    EXPECT_FALSE(button.ActiveSelf()) << "hidden while opening";
    // Counted in frames since Register, with D for the opening duration, this check comes at 2 +
    // (D - 3) = D - 1, before the animation can have ended. The next one comes at D + 3, safely
    // past it.
    Run(PopupView::OpeningDuration - 3 * Frame);
    EXPECT_FALSE(button.ActiveSelf());
    Run(4 * Frame);
    EXPECT_TRUE(button.ActiveSelf()) << "shown once the opening animation completed";
    EXPECT_FLOAT_EQ(popup.transform().LocalScale().x, 1.0f);

    popups->Close();
    EXPECT_FALSE(button.ActiveSelf()) << "hidden as the closing starts";
    // The popup keeps the manager's slot during the closing animation. Two frames before its end A
    // is still active; three frames later the slot is empty and the object is inactive.
    Run(PopupView::ClosingDuration - 2 * Frame);
    EXPECT_EQ(ActivePopup(), "A");
    EXPECT_FALSE(button.ActiveSelf());
    Run(3 * Frame);
    EXPECT_EQ(ActivePopup(), "");
    EXPECT_FALSE(popup.gameObject().ActiveSelf());
    EXPECT_NEAR(popup.transform().LocalScale().x, PopupView::ClosedScale, 1e-4f);
}

TEST_F(PopupManagerTest, CloseButtonClickClosesThePopupOnlyWhileShown) {
    TestPopup& popup = AddPopup("A", true);
    popups->Register("A");
    Frames(2);
    popup.CloseButton->onClick.Raise();  // still hidden: no handler bound
    Run(0.5f);
    EXPECT_EQ(ActivePopup(), "A");
    popup.CloseButton->onClick.Raise();
    // Closing takes 0.2 s, so 0.3 s is enough for the click to free the slot.
    Run(0.3f);
    EXPECT_EQ(ActivePopup(), "");
}

TEST_F(PopupManagerTest, AllPopupsClosedIsRaisedWhenTheRoutineFindsNothing) {
    AddPopup("A");
    int allClosed = 0;
    popups->AllPopupsClosed.Subscribe([&] { ++allClosed; });
    popups->Register("A");
    // Nothing has opened yet, so emptying the list here leaves the routine with no request when it
    // first looks. It then raises AllPopupsClosed even though nothing was closed.
    popups->EmptyQueue();
    Run(0.2f);
    EXPECT_EQ(allClosed, 1) << "raised although no popup was ever shown";
    EXPECT_TRUE(opened.empty());

    popups->Register("A");
    RunClosingEachPopup(1.5f);
    EXPECT_EQ(allClosed, 2) << "and again after the last popup closed";
}

TEST_F(PopupManagerTest, RestoreReopensAPopupWithItsEarlierParameters) {
    ZephyrLog::ZepLog::IsDebugModeOn = true;
    AddPopup("A");
    // Restore depends on parameters kept from an earlier opening; without them it returns false
    // and logs the line checked next.
    EXPECT_FALSE(popups->Restore("A"));
    EXPECT_TRUE(logs.Contains("ATTEMPTED TO RESTORE A POPUP NEVER OPENED BEFORE! THIS IS NOT ALLOWED!"));
    ZephyrLog::ZepLog::IsDebugModeOn = false;

    auto params = std::make_shared<PopupParams>("A", NavigationType::Stack);
    popups->Register(params);
    RunClosingEachPopup(1.5f);
    EXPECT_TRUE(popups->Restore("A", 42));
    Run(0.5f);
    EXPECT_EQ(ActivePopup(), "A");
    // This compares shared pointers, so the restored popup must use the very object registered
    // earlier and not an equal copy. The sorting order is written into that same object.
    EXPECT_EQ(popups->ActiveParams(), params);
    EXPECT_EQ(params->SortingOrder, popups->CurrentOrder());
}

TEST_F(PopupManagerTest, CloseOfAnotherTypeWarnsAndCloseNowSkipsTheAnimation) {
    AddPopup("A");
    popups->Register("A");
    Run(0.5f);
    // The name must match the active popup. A is still there after 0.5 s, which is longer than a
    // closing animation would take.
    popups->Close("B");
    Run(0.5f);
    EXPECT_EQ(ActivePopup(), "A");
    std::vector<std::string> closed;
    popups->Closed.Subscribe([&](const std::string& t) { closed.push_back(t); });
    // No frame runs between this call and the checks, so the Closed event and the freeing of the
    // slot must both happen inside CloseNow.
    popups->CloseNow("A");
    EXPECT_EQ(closed, std::vector<std::string>{"A"});
    EXPECT_EQ(ActivePopup(), "");
}

TEST_F(PopupManagerTest, StaticEventsReportOpenedAndClosedPopups) {
    AddPopup("A");
    std::vector<std::string> events;
    // These events are static and outlive the fixture. The scoped connections disconnect when the
    // test ends; otherwise later popups would call lambdas that refer to a destroyed `events`.
    platform::ScopedConnection o =
        PopupManager::PopupOpened.Subscribe([&](const std::string& t) { events.push_back("open " + t); });
    platform::ScopedConnection c =
        PopupManager::PopupClosed.Subscribe([&](const std::string& t) { events.push_back("close " + t); });
    popups->Register("A");
    RunClosingEachPopup(1.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"open A", "close A"}));
}

// ---- Asynchronously prepared popups ----

struct SlowPopup : AsyncPopupView {
    // Polled by the wait in InitializeContent. A test sets it to true to finish the preparation;
    // while it stays false the preparation does not end by itself.
    bool ready = false;
    platform::Routine InitializeContent() override {
        platform::WaitUntil untilReady{[this] { return ready; }};
        co_yield std::move(untilReady);
    }
};

struct RefusingPopup : AsyncPopupView {
    // Refuses whatever the parameters are, so the popup has to be closed again without being
    // shown.
    bool CheckRequiredConditions(const AsyncPopupParams*) override { return false; }
};

TEST_F(PopupManagerTest, AsyncPopupNotReadyInTimeIsClosedByTheTimerAndFreesTheManager) {
    auto& loading = AddOverlay("LoadingOverlay");
    auto& popup = AddPopup<SlowPopup>("Slow");
    popups->Register(std::make_shared<AsyncPopupParams>("Slow", 1));
    Frames(2);
    ASSERT_EQ(ActivePopup(), "Slow");
    EXPECT_TRUE(loading.gameObject().ActiveSelf()) << "the loading overlay covers the preparation";
    EXPECT_FALSE(popup.gameObject().ActiveSelf()) << "the popup stays hidden until its content is ready";

    // With a limit of 1 s, this check comes at about 0.93 s after Register, before the timer can
    // fire. The next comes at about 1.53 s, after the latest timer poll at 1.1 s plus 0.2 s of
    // closing.
    Run(0.9f);
    EXPECT_EQ(ActivePopup(), "Slow");
    Run(0.6f);
    EXPECT_EQ(ActivePopup(), "") << "the manager's slot is free again";
    EXPECT_FALSE(loading.gameObject().ActiveSelf());
    EXPECT_EQ(overlays->ActiveView(), nullptr);
    EXPECT_FALSE(popup.ContentInitialized());
    EXPECT_FALSE(popup.PopupOpened());
}

TEST_F(PopupManagerTest, AsyncPopupTimerClosesWithinOneIntervalOfTheLimit) {
    AddOverlay("LoadingOverlay");
    AddPopup<SlowPopup>("Slow");
    // The value -1 marks an event that never came; the two assertions below stop the test before
    // such a value enters the arithmetic.
    double openedAt = -1, closedAt = -1;
    popups->Opening.Subscribe([&](const std::string&) { openedAt = platform::Time::unscaledTime(); });
    popups->Closed.Subscribe([&](const std::string&) { closedAt = platform::Time::unscaledTime(); });
    popups->Register(std::make_shared<AsyncPopupParams>("Slow", 1));
    Run(2.0f);
    ASSERT_GE(openedAt, 0);
    ASSERT_GE(closedAt, 0);
    // The timer fires after more than 1 s and at most one 0.1 s poll later; then 0.2 s of closing.
    const double closeStarted = closedAt - PopupView::ClosingDuration;
    // The extra frames allow for events being seen only at frame boundaries: the accepted range is
    // about 0.967 s to 1.15 s.
    EXPECT_GT(closeStarted - openedAt, 1.0 - 2 * NavigationFixture::Frame);
    EXPECT_LT(closeStarted - openedAt, 1.1 + 3 * NavigationFixture::Frame);
}

TEST_F(PopupManagerTest, AsyncPopupShowsOnceItsContentIsReady) {
    auto& loading = AddOverlay("LoadingOverlay");
    auto& popup = AddPopup<SlowPopup>("Slow");
    popups->Register(std::make_shared<AsyncPopupParams>("Slow", 5));
    Run(0.5f);
    EXPECT_FALSE(popup.gameObject().ActiveSelf());
    popup.ready = true;
    Run(0.5f);
    EXPECT_FALSE(loading.gameObject().ActiveSelf());
    EXPECT_TRUE(popup.gameObject().ActiveSelf());
    EXPECT_TRUE(popup.ContentInitialized());
    EXPECT_TRUE(popup.PopupOpened());
    // About 6 s have now passed since Register, more than the 5 s limit, so a timer still running
    // would have closed the popup.
    Run(5.0f);
    EXPECT_EQ(ActivePopup(), "Slow") << "the timer stopped once the content was ready";
}

TEST_F(PopupManagerTest, AsyncPopupOverAnOverlayReplacesItAndLeavesANewerOneAlone) {
    auto& other = AddOverlay("NoInternet");
    auto& loading = AddOverlay("LoadingOverlay");
    auto& popup = AddPopup<SlowPopup>("Slow");
    overlays->Open("NoInternet");
    Run(0.5f);
    // The overlay slot holds NoInternet, then LoadingOverlay, then NoInternet again. When the
    // content is ready, only the loading overlay may be dismissed; closing whatever is active
    // would remove the newer one.
    popups->Register(std::make_shared<AsyncPopupParams>("Slow", 5));
    Frames(2);
    EXPECT_FALSE(other.gameObject().ActiveSelf()) << "the loading overlay took its place";
    EXPECT_TRUE(loading.gameObject().ActiveSelf());
    EXPECT_EQ(overlays->ActiveView(), &loading);

    // An overlay opened over the loading one while the content is prepared stays when it is ready.
    overlays->Open(std::make_shared<OverlayParams>("NoInternet"));
    popup.ready = true;
    Run(0.5f);
    EXPECT_TRUE(popup.PopupOpened());
    EXPECT_EQ(overlays->ActiveView(), &other);
    EXPECT_TRUE(other.gameObject().ActiveSelf());
    EXPECT_FALSE(loading.gameObject().ActiveSelf());
}

TEST_F(PopupManagerTest, AsyncPopupWhoseConditionsFailClosesAndFreesTheManager) {
    AddPopup<RefusingPopup>("R");
    // The false argument below turns the loading overlay off, which is why this test defines no
    // overlay.
    popups->Register(std::make_shared<AsyncPopupParams>("R", -1, false));
    Run(0.6f);
    EXPECT_EQ(ActivePopup(), "");
    EXPECT_EQ(overlays->ActiveView(), nullptr);
}

}  // namespace
