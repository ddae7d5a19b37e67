/*
 * Tests the leaderboard table and the frame of five rows inside it. A test saves a league and rank
 * in PlayerData, UpdateLeaderboard works out the league and the number of places to climb, and
 * PlayUpdateAnimation saves the new rank and scrolls the rows. That order matters, since the
 * animation uses what the update worked out. Some tests skip the table and drive the frame
 * directly to check row positions and clipping.
 */
#include "ScreensFixture.h"

#include <set>

#include "game/screens/CountryFlagsContainer.h"
#include "game/screens/GameOverPanel.h"
#include "game/screens/LeaderboardTableElement.h"
#include "game/screens/ScreenAssets.h"
#include "platform/ui/RectMask.h"

using CpiTemplate::ZephyrFakeLeaderboard::CountryFlagsContainer;
using CpiTemplate::ZephyrFakeLeaderboard::LeaderboardCompetitorsFrame;
using CpiTemplate::ZephyrFakeLeaderboard::LeaderboardTableElement;
using CpiTemplate::ZephyrFakeLeaderboard::LeagueData;
using CpiTemplate::ZephyrFakeLeaderboard::LeagueIndicatorState;
using Game::Scripts::Models::PlayerData;

namespace {

class LeaderboardTest : public ScreensFixture {
protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        Build();
        // The table as the open game-over panel holds it.
        screens.gameOverPanel.Get()->gameObject().SetActive(true);
        // Both objects are switched on directly instead of opening the panel, because the table
        // cannot be active in the scene while its parent is off.
        Table().gameObject().SetActive(true);
        // Each entry holds a name, the starting rank and the lowest and highest climb. Equal
        // bounds make the climb exact: SILVER moves 3 places, and GOLD's 25 goes beyond the 20 at
        // which the movement time stops growing. BRONZE keeps a real range.
        Table()._leagueData = {{"BRONZE", 40, 10, 15}, {"SILVER", 90, 3, 3}, {"GOLD", 150, 25, 25}};
    }
    LeaderboardTableElement& Table() { return *screens.leaderboard.Get(); }
    LeaderboardCompetitorsFrame& Frame() { return *Table()._competitorsFrame.Get(); }
    void Save(int league, int position) {
        PlayerData::Instance().SetLeaderboardLeagueIndex(league);
        PlayerData::Instance().SetLeaderboardPosition(position);
    }
    int completions = 0;
};

TEST_F(LeaderboardTest, ContentHasFiveLeaguesAndTwentyFlags) {
    auto leagues =
        CpiTemplate::ZephyrFakeLeaderboard::LoadLeagues(Game::Scripts::UI::ScreenAssets::Root() + "/leagues.json");
    ASSERT_TRUE(leagues.Ok()) << leagues.Error();
    EXPECT_GE(leagues->size(), 5u);
    auto loaded = CountryFlagsContainer::Load(Game::Scripts::UI::ScreenAssets::Root() + "/flags.json");
    ASSERT_TRUE(loaded.Ok()) << loaded.Error();
    const auto& flags = *loaded;
    // The count of 21 leaves twenty flags besides the "row" entry.
    EXPECT_GE(flags->Flags().Count(), 21u);
    EXPECT_TRUE(flags->Flags().ContainsKey("row"));
    EXPECT_NE(flags->GetFlag("FR"), flags->_defaultFlag) << "codes are lower-cased";
    // An unknown code falls back to the default flag silently, while an empty one gives the same
    // flag but also logs an error.
    EXPECT_EQ(flags->GetFlag("zz"), flags->_defaultFlag);
    platform::LogCapture logs;
    EXPECT_EQ(flags->GetFlag(""), flags->_defaultFlag);
    EXPECT_TRUE(logs.Contains(platform::LogChannel::Error, "Country Code is NULL or EMPTY!!!"));
}

TEST_F(LeaderboardTest, FirstShowingEntersTheFirstLeagueAtItsStartPosition) {
    // League -1 means that no league has been entered yet. The update then saves league 0 at once,
    // but leaves the saved rank alone until the animation starts.
    Save(-1, 1);
    Table().UpdateLeaderboard();
    EXPECT_EQ(PlayerData::Instance().LeaderboardLeagueIndex(), 0);
    EXPECT_EQ(Table().PlayerCurrentPosition(), 40);
    EXPECT_EQ(PlayerData::Instance().LeaderboardPosition(), 1) << "the new position is saved by the animation";
    EXPECT_GE(Table().ProgressAmount(), 10);
    EXPECT_LE(Table().ProgressAmount(), 15);
    EXPECT_EQ(Table()._leagueIndicatorElements[0].Get()->State(), LeagueIndicatorState::Current);
    EXPECT_EQ(Table()._leagueIndicatorElements[1].Get()->State(), LeagueIndicatorState::Locked);
    EXPECT_EQ(Table()._leagueIndicatorText.Get()->text(), "BRONZE LEAGUE");
}

TEST_F(LeaderboardTest, PositionFiveStopsAtRankOneAndSavesIt) {
    Save(0, 5);
    Table().UpdateLeaderboard();
    // BRONZE would climb at least 10 places, but from rank 5 just 4 are left above, so the climb
    // is cut to 5 - 1 = 4.
    EXPECT_EQ(Table().ProgressAmount(), 4);
    // One place takes 0.5 s, and 19 further places add 1.5 s in equal parts, so four places take
    // 0.5 + 3 * 1.5 / 19, about 0.74 s.
    EXPECT_FLOAT_EQ(Frame().ReorderingTime(), 0.5f + 3 * 1.5f / 19);
    Table().ProgressUpdateCompleted.Subscribe([this] { ++completions; });
    Table().PlayUpdateAnimation();
    // Read before any frame has run: the new rank is saved when the animation starts, not when it
    // ends.
    EXPECT_EQ(PlayerData::Instance().LeaderboardPosition(), 1);
    // The scroll follows a 0.5 s pause. Completion comes between 0.45 s and 0.55 s after the
    // scroll has ended.
    engine().RunFor(0.5f + Frame().ReorderingTime() + 0.45f);
    EXPECT_EQ(completions, 0);
    engine().RunFor(0.1f);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(Frame().PlayerElement()->Position(), 1);
    auto progress = Events("LeaderboardProgress");
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(progress[0]["league"], "BRONZE");
    EXPECT_EQ(progress[0]["from"], 5);
    EXPECT_EQ(progress[0]["to"], 1);
}

// Rank one has nothing left to climb, so the player moves on to SILVER at rank 90, and the
// animation saves 90 - 3 = 87.
TEST_F(LeaderboardTest, RankOneOutsideTheLastLeagueEntersTheNextLeague) {
    Save(0, 1);
    Table().UpdateLeaderboard();
    EXPECT_EQ(PlayerData::Instance().LeaderboardLeagueIndex(), 1);
    EXPECT_EQ(Table().PlayerCurrentPosition(), 90);
    EXPECT_EQ(Table().ProgressAmount(), 3);
    EXPECT_EQ(Table()._leagueIndicatorElements[0].Get()->State(), LeagueIndicatorState::Passed);
    EXPECT_EQ(Table()._leagueIndicatorElements[1].Get()->State(), LeagueIndicatorState::Current);
    Table().PlayUpdateAnimation();
    EXPECT_EQ(PlayerData::Instance().LeaderboardPosition(), 87);
}

TEST_F(LeaderboardTest, RankOneInTheLastLeagueIsCompleteAndDoesNotAnimate) {
    Save(2, 1);
    Table().UpdateLeaderboard();
    EXPECT_EQ(Table().ProgressAmount(), 0);
    EXPECT_TRUE(Table().IsCompleted());
    Table().ProgressUpdateCompleted.Subscribe([this] { ++completions; });
    Table().PlayUpdateAnimation();
    engine().RunFor(3.0f);
    // With nothing to climb, the completion event does not fire, so code waiting for it has to
    // look at IsCompleted as well.
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(PlayerData::Instance().LeaderboardPosition(), 1);
    EXPECT_TRUE(Events("LeaderboardProgress").empty());
}

TEST_F(LeaderboardTest, MovementTimeGrowsWithProgressUpToTwentyPlaces) {
    EXPECT_FLOAT_EQ(LeaderboardTableElement::MovementTime(1), 0.5f);
    EXPECT_FLOAT_EQ(LeaderboardTableElement::MovementTime(20), 2.0f);
    EXPECT_FLOAT_EQ(LeaderboardTableElement::MovementTime(25), 2.0f);
    // Rank 300 lies below GOLD's starting rank of 150 and is used as saved. The climb is still the
    // full 25 places, while the time stays at its 2 s limit.
    Save(2, 300);
    Table().UpdateLeaderboard();
    EXPECT_EQ(Table().ProgressAmount(), 25);
    EXPECT_FLOAT_EQ(Frame().ReorderingTime(), 2.0f);
}

TEST_F(LeaderboardTest, RowsScrollAndWrapOntoTheSlotsOfTheirNewRanks) {
    // Rank 20, a scroll of 1 s and a climb of 7 places, so the player ends at 13. The player's row
    // is the middle one of five, which puts ranks 18 to 22 on show at the start.
    Frame().UpdateProgress(20, 1.0f, 7);
    EXPECT_EQ(Frame().PlayerNewPosition(), 13);
    EXPECT_EQ(Frame().PlayerArrayPosition(), 2);
    // Rows above the player within (7 mod 5) = 2 rows get one extra pitch.
    EXPECT_EQ(Frame().CycleMargin(0), 1);
    EXPECT_EQ(Frame().CycleMargin(1), 1);
    EXPECT_EQ(Frame().CycleMargin(3), 0);
    EXPECT_EQ(Frame().CycleMargin(4), 0);
    for (int j = 0; j < 5; ++j)
        EXPECT_EQ(Frame()._competitorElements[static_cast<size_t>(j)].Get()->Position(), 18 + j);
    EXPECT_EQ(Frame().PlayerElement()->ShownName(), "YOU");

    Frame().ReorderCompetitors();
    engine().RunFor(0.5f + 1.0f + 0.6f, 1 / 60.0f);
    const float playerY = Frame().PlayerElement()->_selfRectTransform.Get()->anchoredPosition().y;
    // A set drops duplicates, so finding all five ranks from 11 to 15 proves that no two rows
    // ended on the same one.
    std::set<int> ranks;
    for (auto& ref : Frame()._competitorElements) {
        auto* row = ref.Get();
        ranks.insert(row->Position());
        EXPECT_FALSE(row->IsMoving());
        const float y = row->_selfRectTransform.Get()->anchoredPosition().y;
        // Each row must sit one pitch from the player's for every rank between them: rank 12 is
        // one pitch above, rank 15 two below.
        EXPECT_NEAR(y - playerY, (13 - row->Position()) * LeaderboardCompetitorsFrame::OneUnitMovementAmount, 0.01f)
            << row->gameObject().Name() << " rank " << row->Position();
    }
    EXPECT_EQ(ranks, (std::set<int>{11, 12, 13, 14, 15}));

    // Reset puts the rows back in array order around the middle: row 0 two pitches up, row 2 at
    // zero, row 4 two pitches down.
    Table().Reset();
    for (int j = 0; j < 5; ++j)
        EXPECT_FLOAT_EQ(
            Frame()._competitorElements[static_cast<size_t>(j)].Get()->_selfRectTransform.Get()->anchoredPosition().y,
            LeaderboardCompetitorsFrame::OneUnitMovementAmount * static_cast<float>(2 - j));
}

}  // namespace

namespace {

// While the rows scroll, every moving row is cut by the row window (a row half out of it draws
// only its inside half); the player's row, lifted over the others, is drawn whole.
TEST_F(LeaderboardTest, ScrollingRowsAreCutByTheirWindowAndThePlayersRowIsNot) {
    Frame().UpdateProgress(20, 1.0f, 7);
    Frame().ReorderCompetitors();
    engine().RunFor(0.5f + 0.5f, 1 / 60.0f);  // halfway through the scroll
    auto* window = Frame().gameObject().GetComponent<platform::RectMask>();
    ASSERT_TRUE(window);
    const platform::Rect clip = platform::RectTransform::Of(window->gameObject()).ScreenRect();
    int moving = 0;
    for (auto& ref : Frame()._competitorElements) {
        auto* row = ref.Get();
        auto* background = row->_background.Get();
        // The player's row opts out of masking while it is lifted, so it is checked on its own and
        // left out of the count.
        if (row == Frame().PlayerElement()) {
            EXPECT_FALSE(background->maskable());
            continue;
        }
        ASSERT_TRUE(row->IsMoving());
        ++moving;
        EXPECT_TRUE(background->maskable()) << row->gameObject().Name();
        EXPECT_EQ(platform::RectMask::ClipFor(background->gameObject()), clip);
    }
    // Makes sure the loop really checked the four other rows.
    EXPECT_EQ(moving, 4);
    // Covers the second half of the scroll and the time the player's row needs to settle back.
    engine().RunFor(1.0f, 1 / 60.0f);
    EXPECT_TRUE(Frame().PlayerElement()->_background.Get()->maskable());  // back in line
}

}  // namespace
