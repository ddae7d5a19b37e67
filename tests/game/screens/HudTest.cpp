/*
 * Checks the in-game HUD through the phases of a level: the painting controls, the countdown and
 * the race bar. Open shows the panel and starts painting, AdvanceTo moves to a later phase, and
 * the tests raise the events the HUD listens to and then read texts and visibility. The chosen
 * body part arrives through a static event, while coins and upgrade levels come from the
 * PlayerData singleton. The two RacePosition groups call static functions and need no scene.
 */
#include "ScreensFixture.h"
#include "game/characters/PlayerBehaviour.h"

#include "game/loop/GameContentTypes.h"
#include "game/painting/PaintingController.h"
#include "game/screens/InGamePanel.h"
#include "game/screens/PaintingElement.h"
#include "game/screens/ProgressBarElement.h"
#include "game/screens/RacePositionElement.h"
#include "game/screens/RunnerElement.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

using CpiTemplate::Game::Scripts::Behaviours::BodyPartType;
using Game::Scripts::Controllers::PaintingController;
using Game::Scripts::Models::PlayerData;
using Game::Scripts::UI::PaintingElement;
using Game::Scripts::UI::RacePositionElement;
using Game::Scripts::UI::RunnerElement;

namespace {

class HudTest : public ScreensFixture {
protected:
    // The panel opens before the painting phase starts, so it is already there when the phase
    // begins. The last frame gives the scene one update before a test looks at it.
    void Open() {
        Level();
        panels->Open(Game::Scripts::GameContentTypes::InGamePanel);
        StartPainting();
        engine().RunFrame(1 / 60.0f);
    }
    PaintingElement& Painting() { return *screens.paintingElement.Get(); }
    // Reads the button's own flag, which does not depend on its parents. CountdownShown asks for
    // the whole hierarchy instead, so a hidden parent also counts as not shown.
    bool Shown(const platform::Ref<platform::Button>& b) { return b.Get()->gameObject().ActiveSelf(); }
    platform::Text& CountdownText() { return *screens.runnerElement.Get()->_countdownText.Get(); }
    bool CountdownShown() { return CountdownText().gameObject().ActiveInHierarchy(); }
};

TEST_F(HudTest, OpeningShowsTheLevelAndPaintingControlsOnly) {
    PlayerData::Instance().SetPlayerLevel(7);
    Build();
    Open();
    auto* panel = screens.inGamePanel.Get();
    EXPECT_EQ(panel->_levelText.Get()->text(), "LEVEL 7");
    EXPECT_TRUE(Painting().gameObject().ActiveInHierarchy());
    EXPECT_FALSE(Shown(Painting()._runButton));
    EXPECT_FALSE(Shown(Painting()._refreshButton));
    EXPECT_FALSE(Painting()._paintingProgressBarElement.Get()->gameObject().ActiveInHierarchy())
        << "ink bar waits for a canvas";
    EXPECT_FALSE(panel->_runnerProgressBarElement.Get()->gameObject().ActiveInHierarchy());
    EXPECT_FALSE(screens.runnerElement.Get()->gameObject().ActiveInHierarchy());
}

TEST_F(HudTest, LeavingACanvasShowsRunOnlyAfterInkWasUsed) {
    Build();
    Open();
    // Stands in for the ink state so the test can switch it at will. The source holds a reference
    // to this local, so it must not be called once the test has returned.
    bool inkUsed = false;
    Painting().IsInkUsedSource = [&] { return inkUsed; };
    auto& bodyPart = PaintingController::OnCurrentPaintingBodyPartChanged;

    // Raising a body part means a canvas was chosen, and raising None means it was left. The ink
    // bar follows the choice, while the run button is decided on leaving.
    bodyPart.Raise(BodyPartType::Head);
    EXPECT_TRUE(Painting()._paintingProgressBarElement.Get()->gameObject().ActiveInHierarchy());
    bodyPart.Raise(BodyPartType::None);
    EXPECT_FALSE(Shown(Painting()._runButton)) << "no ink used: no run";
    EXPECT_FALSE(Shown(Painting()._refreshButton));

    bodyPart.Raise(BodyPartType::LeftHand);
    inkUsed = true;
    // Switched on by hand, as no real painting happens here. Leaving the canvas must keep this
    // state, whereas choosing another canvas clears it.
    Painting().ToggleRefreshButton(true);
    bodyPart.Raise(BodyPartType::None);
    EXPECT_TRUE(Shown(Painting()._runButton));
    EXPECT_TRUE(Shown(Painting()._refreshButton)) << "the refresh button keeps its state";

    // A refresh restores the ink; the run button stays until the next selection.
    inkUsed = false;
    // No event was raised since the ink changed, so the button has had no occasion to be decided
    // anew.
    EXPECT_TRUE(Shown(Painting()._runButton));
    bodyPart.Raise(BodyPartType::Head);
    EXPECT_FALSE(Shown(Painting()._runButton));
    EXPECT_FALSE(Shown(Painting()._refreshButton));
}

TEST_F(HudTest, PurchaseButtonsFollowThePriceOfTheNextLevel) {
    Build();
    // The two amounts sit on either side of the price of 125: 124 leaves both buttons disabled,
    // and exactly 125 is enough.
    for (int coins : {124, 125}) {
        PlayerData::Instance().SetCurrencyAmount(coins);
        Open();  // prices are refreshed at the start of the painting phase
        EXPECT_EQ(Painting()._requiredCoinInkAmountTxt.Get()->text(), "125");
        EXPECT_EQ(Painting()._requiredCoinIncomeAmountTxt.Get()->text(), "125");
        EXPECT_EQ(Painting()._inkUpgradeLevelTxt.Get()->text(), "Level 1");
        EXPECT_EQ(Painting()._incomeNextBonusTxt.Get()->text(), "+100");
        EXPECT_EQ(Painting()._upgradeButton.Get()->interactable(), coins >= 125) << coins;
        EXPECT_EQ(Painting()._incomeButton.Get()->interactable(), coins >= 125) << coins;
        panels->Close();
    }
    // The balance is still 125 from the last pass of the loop. Ink at level 3 costs 375, three
    // times the first price, and is out of reach; income is still at level 1 and costs 125, so its
    // button stays enabled. Each upgrade is priced by its own level.
    PlayerData::Instance().SetInkUpgradeLevel(3);
    Open();
    EXPECT_EQ(Painting()._requiredCoinInkAmountTxt.Get()->text(), "375");
    EXPECT_EQ(Painting()._inkUpgradeLevelTxt.Get()->text(), "Level 3");
    EXPECT_FALSE(Painting()._upgradeButton.Get()->interactable());
    EXPECT_TRUE(Painting()._incomeButton.Get()->interactable());
}

TEST_F(HudTest, RunButtonEndsThePaintingPhaseAndHidesTheControls) {
    Build();
    Open();
    // The button starts hidden because no ink was used, so it is shown by hand before its click is
    // raised.
    Painting().ToggleRunButton(true);
    Painting()._runButton.Get()->onClick.Raise();
    EXPECT_EQ(Level().GamePhase(), Phase::PreparingToRun);
    EXPECT_FALSE(Painting().gameObject().ActiveSelf());
}

TEST_F(HudTest, CountdownFromThreeStartsTheRaceAtThreeSeconds) {
    // The second argument is the number the countdown starts from.
    Build({}, 3);
    Open();
    AdvanceTo(Phase::CountDown);
    ASSERT_TRUE(CountdownShown());
    EXPECT_EQ(CountdownText().text(), "3");
    // Each second is sampled 0.05 s before and after the text changes, with frames of 0.01 s so
    // that frame rounding stays well inside that margin.
    const struct {
        float at;
        const char* text;
    } steps[] = {{0.95f, "3"}, {1.05f, "2"}, {1.95f, "2"}, {2.05f, "1"}, {2.95f, "1"}};
    float now = 0;
    for (const auto& step : steps) {
        // The times in the table count from the start of the countdown, so each step runs just the
        // difference, such as 1.05 - 0.95 = 0.1 s.
        engine().RunFor(step.at - now, 1 / 100.0f);
        now = step.at;
        EXPECT_EQ(CountdownText().text(), step.text) << step.at;
        EXPECT_EQ(Level().GamePhase(), Phase::CountDown) << step.at;
    }
    // This brings the total to 3.05 s. Text and phase have to change together: at 2.95 s the phase
    // was still the countdown.
    engine().RunFor(0.1f, 1 / 100.0f);
    EXPECT_EQ(CountdownText().text(), "GO!");
    EXPECT_EQ(Level().GamePhase(), Phase::Running);
    EXPECT_TRUE(screens.inGamePanel.Get()->_runnerProgressBarElement.Get()->gameObject().ActiveInHierarchy());
    EXPECT_FLOAT_EQ(screens.inGamePanel.Get()->_runnerProgressBarElement.Get()->_fillImage.Get()->fillAmount(), 0);
    // The race slows time for the swerve hint until the player touches; then the last tick
    // (a second of game time after "GO!") hides the text.
    screens.tutorialController->StopActive();
    engine().RunFor(2.0f, 1 / 100.0f);
    EXPECT_FALSE(CountdownShown());
}

TEST_F(HudTest, CountdownFromOneSaysGoAfterOneSecond) {
    Build({}, 1);
    Open();
    AdvanceTo(Phase::CountDown);
    EXPECT_EQ(CountdownText().text(), "1");
    // From one, the first tick is already the last: at 0.95 s the countdown still holds, and at
    // 1.05 s the race is on.
    engine().RunFor(0.95f, 1 / 100.0f);
    EXPECT_EQ(Level().GamePhase(), Phase::CountDown);
    engine().RunFor(0.1f, 1 / 100.0f);
    EXPECT_EQ(CountdownText().text(), "GO!");
    EXPECT_EQ(Level().GamePhase(), Phase::Running);
}

TEST_F(HudTest, RaceProgressFillsTheRaceBar) {
    Build();
    auto& player =
        platform::GameObject::Create("Player").AddComponent<CpiTemplate::Game::Scripts::Behaviours::PlayerBehaviour>();
    // The player is linked before the panel opens; it is a bare object whose progress event the
    // test raises itself.
    screens.inGamePanel->ShowRaceProgressOf(player);
    Open();
    AdvanceTo(Phase::Running);
    screens.tutorialController->StopActive();  // ends the swerve hint: time runs again
    engine().RunFor(1.0f);
    player.RaceProgressChanged.Raise(0.5f);
    // The bar gets 0.3 s to reach the new share, and the comparison leaves room for a small
    // rounding error.
    engine().RunFor(0.3f);
    auto* fill = screens.inGamePanel.Get()->_runnerProgressBarElement.Get()->_fillImage.Get();
    EXPECT_NEAR(fill->fillAmount(), 0.5f, 1e-4f);
}

// The last digit alone cannot decide the ending: 21 gives "21st", but 11, 12, 13 and 111 take
// "th", so the last two digits have to be looked at as well.
TEST(RacePosition, PlacesReadAsOrdinals) {
    const std::pair<int, const char*> cases[] = {{1, "1st"},   {2, "2nd"},    {3, "3rd"},   {4, "4th"},
                                                 {11, "11th"}, {12, "12th"},  {13, "13th"}, {21, "21st"},
                                                 {22, "22nd"}, {111, "111th"}};
    for (auto [place, text] : cases) EXPECT_EQ(RacePositionElement::Ordinal(place), text);
}

// The place is one plus the number of rivals with greater progress. At 0.5 against 0.2, 0.6 and
// 0.5, just the 0.6 counts, giving 2. With no rivals the player is first.
TEST(RacePosition, ThePlaceCountsTheRivalsStrictlyAhead) {
    EXPECT_EQ(RacePositionElement::PlayerPlace(0.9f, {0.2f, 0.6f, 0.5f}), 1);
    EXPECT_EQ(RacePositionElement::PlayerPlace(0.5f, {0.2f, 0.6f, 0.5f}), 2);  // a tie keeps the player ahead
    EXPECT_EQ(RacePositionElement::PlayerPlace(0.0f, {0.1f, 0.2f, 0.3f}), 4);
    EXPECT_EQ(RacePositionElement::PlayerPlace(0.3f, {}), 1);
}

TEST_F(HudTest, TheRaceBarShowsThePlaceAndARivalMarkerAtEachRivalsShareOfTheTrack) {
    Build();
    Open();
    AdvanceTo(Phase::Running);
    auto& bar = *screens.inGamePanel.Get()->_runnerProgressBarElement.Get();
    auto* position = bar.gameObject().GetComponent<RacePositionElement>();
    ASSERT_NE(position, nullptr);
    // The loops below index three markers, so a different count has to stop the test here.
    ASSERT_EQ(position->_rivalMarkers.size(), 3u);
    // Behind the start and past the finish the markers stay at the bar's ends.
    position->Show(0.5f, {-0.2f, 0.5f, 1.3f});
    // Just the rival at 1.3 is ahead; the one at 0.5 is level with the player and does not count.
    EXPECT_EQ(position->_positionText.Get()->text(), "2nd");
    const float half = position->_trackWidth / 2;
    // Marker positions are measured from the middle of the bar. Shares of -0.2, 0.5 and 1.3 are
    // held to 0, 0.5 and 1, which lie at minus half the width, the centre and plus half the width.
    const float expected[] = {-half, 0, half};
    for (size_t i = 0; i < 3; ++i) {
        auto& marker = platform::RectTransform::Of(position->_rivalMarkers[i].Get()->gameObject());
        EXPECT_NEAR(marker.anchoredPosition().x, expected[i], 1e-3f) << "marker " << i;
    }
    // Fewer rivals than markers: the spare ones hide.
    position->Show(0.5f, {0.1f});
    EXPECT_EQ(position->_positionText.Get()->text(), "1st");
    EXPECT_TRUE(position->_rivalMarkers[0].Get()->gameObject().ActiveSelf());
    EXPECT_FALSE(position->_rivalMarkers[2].Get()->gameObject().ActiveSelf());
    // The place shows only with the race bar.
    AdvanceTo(Phase::Finished);
    // Asks for the whole hierarchy, so it holds whether the text itself or a parent such as the
    // bar was hidden.
    EXPECT_FALSE(position->_positionText.Get()->gameObject().ActiveInHierarchy());
}

}  // namespace
