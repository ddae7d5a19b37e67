/*
 * Runs the game-over panel against a simulated clock and checks its texts, its payout and its
 * completion callback. Show hands the panel a result and a callback that counts completions,
 * WaitInteractive runs past the opening motion, and Click raises a button's event; after that the
 * coin flight moves forward just as far as each RunFor call takes it. The balance lives in the
 * PlayerData singleton, so tests that check a payout set it first. The second fixture repeats the
 * set-up with adverts available and a multiplier gauge.
 */
#include "ScreensFixture.h"

#include "game/loop/GameOverPanelParams.h"
#include "game/screens/GameOverPanel.h"
#include "game/screens/LeaderboardTableElement.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

using Game::Scripts::GameOverPanelParams;
using Game::Scripts::Models::PlayerData;
using Game::ZephyrTemplates::UI::GameOverPanel;

namespace {

class GameOverPanelTest : public ScreensFixture {
protected:
    std::shared_ptr<GameOverPanelParams> Show(bool success, int earnedCoin) {
        // The panel and the caller share this one object, so a test can read EarnedCoin after
        // opening; when -1 goes in, it then holds the drawn amount. The callback captures the
        // fixture and must not run after the fixture is gone.
        auto params = std::make_shared<GameOverPanelParams>(success, earnedCoin, [this] { ++completed; });
        panels->ChangePanel(params);
        return params;
    }
    GameOverPanel& Panel() { return *screens.gameOverPanel.Get(); }
    // Past the drop (0.35 s) and the pop (0.2 s): the buttons take clicks.
    void WaitInteractive() { engine().RunFor(0.7f); }
    // A failed ASSERT leaves just this helper, not the calling test, so the test goes on without
    // the click. The interactable check catches a click that comes before the panel has opened
    // fully.
    void Click(platform::Button* button) {
        ASSERT_TRUE(button);
        ASSERT_TRUE(button->IsInteractable());
        button->onClick.Raise();
    }
    int completed = 0;
};

TEST_F(GameOverPanelTest, ClaimPaysOnceOnTheFirstCoinAndCompletesASecondAfterTheLast) {
    Build();
    // A starting balance other than zero keeps the two event values apart: amount 150, balance 40
    // + 150 = 190.
    PlayerData::Instance().SetCurrencyAmount(40);
    Show(true, 150);
    EXPECT_FALSE(Panel().ClaimButton()->IsInteractable()) << "no clicks while the panel drops in";
    WaitInteractive();
    EXPECT_EQ(Panel()._uiGroupWithNoAd.EarnedAmountText.Get()->text(), "+150");
    Click(Panel().ClaimButton());
    EXPECT_FALSE(Panel().ClaimButton()->gameObject().ActiveSelf());

    // The first coin lands 1.75 s after the flight starts.
    engine().RunFor(1.7f);
    // The samples add up from the click: 1.7 s is before the first coin, 1.8 s after it, 3.1 s
    // just before completion at 2.2 + 1 = 3.2 s, and 3.25 s just after.
    EXPECT_EQ(PlayerData::Instance().CurrencyAmount(), 40);
    engine().RunFor(0.1f);
    EXPECT_EQ(PlayerData::Instance().CurrencyAmount(), 190);
    // Ten coins: the last lands at 2.2 s, and completion follows one second later.
    engine().RunFor(1.3f);
    EXPECT_EQ(completed, 0);
    engine().RunFor(0.15f);
    EXPECT_EQ(completed, 1);
    // Still 190 after all ten coins: the whole amount is paid with the first one and the other
    // nine add nothing, which is also why a single event is expected.
    EXPECT_EQ(PlayerData::Instance().CurrencyAmount(), 190);
    auto coins = Events("CoinsChanged");
    ASSERT_EQ(coins.size(), 1u);
    EXPECT_EQ(coins[0]["amount"], 150);
    EXPECT_EQ(coins[0]["balance"], 190);
    EXPECT_EQ(Panel()._uiGroupWithNoAd.EarnedAmountText.Get()->text(), "0") << "the amount counted down";
}

TEST_F(GameOverPanelTest, MessageShowsTheOutcome) {
    Build();
    PlayerData::Instance().SetPlayerLevel(4);
    Show(true, 100);
    EXPECT_EQ(Panel()._levelCompleteMessage.Get()->text(), "LEVEL 4\nCOMPLETED!");
    // The same panel object is shown again, so the second message has to replace the first.
    panels->Close();
    engine().RunFrame(1 / 60.0f);
    Show(false, 100);
    EXPECT_EQ(Panel()._levelCompleteMessage.Get()->text(), "TRY\nAGAIN");
}

TEST_F(GameOverPanelTest, AnEarnedCoinOfMinusOneDrawsAMultipleOfTenFrom1000To1990) {
    Build();
    // The amount is random, so one draw could fit the range by luck; thirty draws make a wrong
    // bound or step far more likely to show.
    for (int i = 0; i < 30; ++i) {
        auto params = Show(true, -1);
        const int coin = params->EarnedCoin;
        EXPECT_EQ(coin % 10, 0) << coin;
        EXPECT_GE(coin, 1000);
        EXPECT_LE(coin, 1990);
        EXPECT_EQ(Panel().ResultEarnedAmount(), coin);
        panels->Close();
        engine().RunFrame(1 / 60.0f);
    }
}

TEST_F(GameOverPanelTest, ReopeningShowsTheElementsShrunkAndKeepsOneClaimListener) {
    Build();
    Show(true, 100);
    WaitInteractive();
    // Kept for comparison after reopening: if opening filled the list again, it would grow.
    const size_t shrinked = Panel().ShrinkedElements().size();
    ASSERT_GT(shrinked, 0u);
    for (auto& rect : Panel().ShrinkedElements()) EXPECT_FLOAT_EQ(rect.Get()->transform().LocalScale().x, 1);
    panels->Close();
    engine().RunFrame(1 / 60.0f);
    for (auto& rect : Panel().ShrinkedElements()) EXPECT_FLOAT_EQ(rect.Get()->transform().LocalScale().x, 0);
    EXPECT_FLOAT_EQ(Panel()._topArea.Get()->anchoredPosition().y, 225);

    // From zero, one claim gives exactly 100; a second listener added on reopening would show up
    // as a larger balance or a second completion.
    PlayerData::Instance().SetCurrencyAmount(0);
    Show(true, 100);
    EXPECT_EQ(Panel().ShrinkedElements().size(), shrinked) << "initialised once";
    WaitInteractive();
    Click(Panel().ClaimButton());
    engine().RunFor(4.0f);
    EXPECT_EQ(PlayerData::Instance().CurrencyAmount(), 100) << "one claim pays once";
    EXPECT_EQ(completed, 1);
}

TEST_F(GameOverPanelTest, WrongParametersDoNotOpenThePanel) {
    Build();
    platform::LogCapture logs;
    // The debug switch is global, so it is turned on just for this call and off again before the
    // checks, or later tests would inherit it. The parameters name the right panel but are of the
    // base type, which carries no result.
    ZephyrLog::ZepLog::IsDebugModeOn = true;
    panels->Open(std::make_shared<ZephyrNavigation::PanelParams>(Game::Scripts::GameContentTypes::GameOverPanel));
    ZephyrLog::ZepLog::IsDebugModeOn = false;
    EXPECT_TRUE(logs.Contains("[GameOverPanel] : Panel params required for opening the GameOverPanel."));
    EXPECT_FALSE(Panel().gameObject().ActiveSelf());
}

class GameOverWithAdsTest : public GameOverPanelTest {
protected:
    void SetUp() override {
        GameOverPanelTest::SetUp();
        Game::Scripts::UI::ScreensTuning tuning;
        tuning.adsAvailable = true;
        // Three different factors let a test tell from the multiplier alone which field was
        // chosen.
        tuning.multipliers = {2, 3, 5};
        Build(tuning);
    }
    // Moves the gauge sideways and keeps its height. Read the multiplier before running another
    // frame, because the sweep moves the gauge again.
    void PutGauge(float x) {
        auto* gauge = Panel()._uiGroupWithAd.MultiplierGauge.Get();
        gauge->SetAnchoredPosition({x, gauge->anchoredPosition().y});
    }
};

TEST_F(GameOverWithAdsTest, GaugeTakesTheFirstFieldRightOfItElseTheLast) {
    Show(true, 100);
    WaitInteractive();  // the fields have popped open to their places
    const auto& fields = Panel()._multiplierFields;
    const float first = fields.front().Field.Get()->anchoredPosition().x;
    const float last = fields.back().Field.Get()->anchoredPosition().x;
    // With fields ordered left to right, this spot has the first field to its right and gives 2.
    // One unit past the first field, the next one to the right is the second, giving 3. Beyond the
    // last there is none, so the last field's 5 applies.
    PutGauge(first - 200);
    EXPECT_EQ(Panel().GaugeMultiplier(), 2) << "left of every field";
    PutGauge(first + 1);
    EXPECT_EQ(Panel().GaugeMultiplier(), 3);
    PutGauge(last + 200);
    EXPECT_EQ(Panel().GaugeMultiplier(), 5) << "right of every field";
    EXPECT_EQ(fields[1].FieldText.Get()->text(), "x3");
}

TEST_F(GameOverWithAdsTest, GaugeSweepsInRealTimeAndRejectPaysExactlyTheEarnedCoin) {
    PlayerData::Instance().SetCurrencyAmount(0);
    Show(true, 120);
    WaitInteractive();
    platform::Time::SetTimeScale(0);
    const float x0 = Panel()._uiGroupWithAd.MultiplierGauge.Get()->anchoredPosition().x;
    engine().RunFor(0.3f);
    EXPECT_NE(Panel()._uiGroupWithAd.MultiplierGauge.Get()->anchoredPosition().x, x0)
        << "the gauge ignores the time scale";
    // The time scale is global and has to return to 1, or the coin flight and later tests could
    // stand still.
    platform::Time::SetTimeScale(1);
    engine().RunFor(0.05f);
    // A multiple of 120 above 120 means one of 240, 360 or 600, whichever field the sweep has
    // reached.
    EXPECT_EQ(Panel().ResultEarnedAmount() % 120, 0);
    EXPECT_GT(Panel().ResultEarnedAmount(), 120) << "every field multiplies";

    // The claim asks for an advert, which does not exist: it neither pays nor closes.
    Click(Panel().ClaimButton());
    engine().RunFor(4.0f);
    EXPECT_EQ(PlayerData::Instance().CurrencyAmount(), 0);
    EXPECT_EQ(completed, 0);

    // Click also asserts that the reject button still takes input after the unanswered claim.
    // Rejecting drops the multiplier, so the result falls back to 120.
    Click(Panel()._rejectButton.Get());
    EXPECT_EQ(Panel().ResultEarnedAmount(), 120);
    EXPECT_EQ(Panel()._multipliedAmountText.Get()->text(), "120");
    engine().RunFor(4.0f);
    EXPECT_EQ(PlayerData::Instance().CurrencyAmount(), 120);
    EXPECT_EQ(completed, 1);
}

}  // namespace
