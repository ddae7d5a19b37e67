/*
 * Drives the whole level cycle: the startup gate, loading a level, the phases up to the race, the
 * finish, the game-over panel and the next load. No race is really run, because the tests advance
 * the phases and tell the level directly who finished. Results are read from recorded events, the
 * player's stats and the active panel, while delays are checked by stepping the engine. Build
 * comes first, StartGame opens the gate, and only then is there a level.
 */
#include <gtest/gtest.h>

#include <limits>

#include "game/autoplay/AutoplayDriver.h"
#include "game/characters/BotBehaviour.h"
#include "game/characters/PlayerBehaviour.h"
#include "game/characters/RaceLevel.h"
#include "game/loop/GameController.h"
#include "game/loop/InGameController.h"
#include "kit/navigation/PanelManager.h"
#include "platform/time/Time.h"
#include "tests/game/loop/LoopFixture.h"

using CpiTemplate::Game::Scripts::Behaviours::BotBehaviour;
using CpiTemplate::Game::Scripts::Behaviours::GamePhaseType;
using CpiTemplate::Game::Scripts::Behaviours::PlayerBehaviour;
using CpiTemplate::Game::Scripts::Behaviours::RaceLevel;
using CpiTemplate::Game::Scripts::Behaviours::VyxLevelBehaviour;
using Game::Scripts::Controllers::GameController;
using Game::Scripts::Controllers::InGameController;
using Game::Scripts::Models::PlayerData;

namespace {

class GameLoop : public LoopFixture {
protected:
    PlayerBehaviour* Player() { return GameController::Instance()->PlayerBehaviour(); }
    BotBehaviour* Bot(size_t i) { return GameController::Instance()->BotBehaviours().at(i); }

    // Runs the race of the current level to its end with `finisher` first, through the game-over
    // panel (which completes at once) and the next load.
    void FinishWith(CpiTemplate::Game::Scripts::Behaviours::CharacterBehaviour* finisher) {
        AdvanceTo(GamePhaseType::Running);
        scene.tutorials.StopActive();  // the player's first touch
        // Gives the time scale time to return to 1 after the tutorial stops. Part of the wait
        // after the finish runs in game time and would otherwise last longer.
        engine().RunFor(0.6f);
        // Reported straight to the level, so winning or losing depends on the argument alone and
        // not on where the runners are.
        Level()->OnSomeoneReachedFinish(finisher);
        // One real and one game second pass before the panel opens. The other 0.2 seconds are a
        // margin, and the crossfade comes on top.
        engine().RunFor(2.2f + tuning.crossfadeIn);
    }

    // Six levels, lost and won in turn: every reward lies in [low, high].
    void ExpectRewardsAtIncomeLevel(int incomeLevel, int low, int high) {
        Build();
        PlayerData::Instance().SetIncomeUpgradeLevel(incomeLevel);
        StartGame();
        // Even rounds go to a bot and odd ones to the player, so rounds 0, 2 and 4 are lost.
        // Losses pay from the same range as wins.
        for (int round = 0; round < 6; ++round)
            FinishWith(round % 2 ? static_cast<CpiTemplate::Game::Scripts::Behaviours::CharacterBehaviour*>(Player())
                                 : Bot(1));
        auto shown = Events("GameOverShown");
        ASSERT_EQ(shown.size(), 6u);
        for (auto& e : shown) {
            EXPECT_GE(e["earnedCoin"].get<int>(), low);
            EXPECT_LE(e["earnedCoin"].get<int>(), high);
        }
    }
};

TEST(LevelIndex, WrapsAroundTheLevelList) {
    // The index is level - 1 wrapped into 0 to 2, also below zero, where the C++ remainder would
    // be negative: level 0 gives -1 and wraps to 2, and level -6 gives -7 and also wraps to 2. For
    // the smallest int, level - 1 no longer fits into an int, yet the result must still be 0.
    const std::pair<int, int> cases[] = {{1, 0},
                                         {2, 1},
                                         {3, 2},
                                         {4, 0},
                                         {7, 0},
                                         {0, 2},
                                         {-5, 0},
                                         {-6, 2},
                                         {std::numeric_limits<int>::max(), 0},
                                         {std::numeric_limits<int>::min(), 0}};
    for (auto [level, index] : cases)
        EXPECT_EQ(InGameController::LevelIndexFor(level, 3), index) << "player level " << level;
}

TEST_F(GameLoop, TheRunnersRaceOnEachLevelTheLoopLoadsAndOnNoneOnceItIsDisposed) {
    Build({"Meadow", "Harbor"});
    // Building the scene loads no level, so the runners have none until the gate opens.
    EXPECT_EQ(RaceLevel::Current(), nullptr);
    StartGame();
    ASSERT_NE(Level(), nullptr);
    EXPECT_EQ(RaceLevel::CurrentAs<VyxLevelBehaviour>(), Level());
    FinishWith(Player());
    // With two levels, winning the first one moves on to the second, and the runners' current
    // level must follow the replacement.
    ASSERT_EQ(Level()->gameObject().Name(), "Level_Harbor");
    EXPECT_EQ(RaceLevel::CurrentAs<VyxLevelBehaviour>(), Level());
    // Disposing has to clear the current level, so that a runner asking for it does not get one
    // that the loop has given up.
    InGameController::Instance()->Dispose();
    EXPECT_EQ(RaceLevel::Current(), nullptr);
}

TEST_F(GameLoop, WaitsOnTheLoadingPanelUntilTheStartupGateOpens) {
    Build();
    engine().RunFor(1.0f);
    EXPECT_FALSE(GameController::Instance()->IsInitialized());
    EXPECT_TRUE(scene.panelManager->CompareActiveContentType("LoadingPanel"));
    EXPECT_EQ(Level(), nullptr);

    // A callback handed over before initialisation is held back until the gate opens, while one
    // handed over later runs within the call itself. Callers therefore need not know which side of
    // the start they are on.
    bool deferred = false;
    GameController::Instance()->DoAfterInitialized([&] { deferred = true; });
    EXPECT_FALSE(deferred);
    StartGame();
    EXPECT_TRUE(deferred);
    EXPECT_TRUE(GameController::Instance()->IsInitialized());
    bool now = false;
    GameController::Instance()->DoAfterInitialized([&] { now = true; });
    EXPECT_TRUE(now);

    ASSERT_NE(Level(), nullptr);
    EXPECT_EQ(Level()->gameObject().Name(), "Level_Meadow");
    // The level is there at once, but the change from the loading panel to the in-game panel needs
    // a few frames.
    engine().RunFor(0.2f);
    EXPECT_TRUE(scene.panelManager->CompareActiveContentType("InGamePanel"));
    auto loaded = Events("LevelLoaded");
    ASSERT_EQ(loaded.size(), 1u);
    // Player levels count from 1 and list indices from 0, so level 1 loads entry 0.
    EXPECT_EQ(loaded[0]["playerLevel"], 1);
    EXPECT_EQ(loaded[0]["index"], 0);
    EXPECT_EQ(loaded[0]["name"], "Meadow");
    ASSERT_FALSE(Events("PhaseChanged").empty());
    EXPECT_EQ(Events("PhaseChanged")[0]["phase"], "Painting");
}

TEST_F(GameLoop, PlayerLevelPicksTheLevelEntry) {
    const std::pair<int, const char*> cases[] = {
        {2, "Level_Harbor"}, {3, "Level_Canyon"}, {4, "Level_Meadow"}, {7, "Level_Meadow"}};
    Build({"Meadow", "Harbor", "Canyon"});
    auto& data = PlayerData::Instance();
    // Each case replaces the level through the load cycle itself.
    data.SetPlayerLevel(cases[0].first);
    StartGame();
    EXPECT_EQ(Level()->gameObject().Name(), cases[0].second);
    for (size_t i = 1; i < std::size(cases); ++i) {
        // A win adds one, so the level is set one below the wanted one. For 4 it is set to 3, the
        // win makes it 4, and (4 - 1) % 3 = 0 brings back "Meadow".
        data.SetPlayerLevel(cases[i].first - 1);
        FinishWith(Player());  // a win moves one level on
        ASSERT_NE(Level(), nullptr);
        EXPECT_EQ(Level()->gameObject().Name(), cases[i].second) << "player level " << cases[i].first;
    }
    // Exactly one level instance at a time.
    EXPECT_EQ(engine().scene().FindAll<CpiTemplate::Game::Scripts::Behaviours::VyxLevelBehaviour>().size(), 1u);
}

TEST_F(GameLoop, AWinLoadsTheNextLevelAndALossReplaysIt) {
    int firstLevelReports = 0;
    std::vector<std::string> progress;
    Build({"Meadow", "Harbor", "Canyon"});
    auto* game = Game::Scripts::Controllers::GameController::Instance();
    // The connections are held in variables because a scoped connection ends its subscription when
    // it is destroyed.
    platform::ScopedConnection first = game->FirstLevelFinished.Subscribe([&] { ++firstLevelReports; });
    platform::ScopedConnection attemptStarted =
        game->LevelAttemptStarted.Subscribe([&] { progress.push_back("start"); });
    platform::ScopedConnection attemptEnded = game->LevelAttemptEnded.Subscribe([&](bool success) {
        // Reported before the level-up.
        progress.push_back(std::string(success ? "won" : "lost") + " at " +
                           std::to_string(PlayerData::Instance().PlayerLevel()));
    });
    StartGame();

    FinishWith(Bot(0));  // lost: same level again, but the first level is now done
    EXPECT_EQ(PlayerData::Instance().PlayerLevel(), 1);
    EXPECT_TRUE(PlayerData::Instance().FirstLevelCompleted());
    EXPECT_EQ(firstLevelReports, 1);
    EXPECT_EQ(Level()->gameObject().Name(), "Level_Meadow");

    FinishWith(Player());  // won: next level, no second report
    EXPECT_EQ(PlayerData::Instance().PlayerLevel(), 2);
    EXPECT_EQ(platform::Prefs::GetInt("PlayerLevel"), 2);  // stored at the level's end
    EXPECT_EQ(firstLevelReports, 1);
    EXPECT_EQ(Level()->gameObject().Name(), "Level_Harbor");

    // A start is reported for each load, so the last one, for "Harbor", has no end yet. "won at 1"
    // shows that the attempt's end is announced while the player still has the old level.
    EXPECT_EQ(progress, (std::vector<std::string>{"start", "lost at 1", "start", "won at 1", "start"}));
    auto ended = Events("GameEnded");
    ASSERT_EQ(ended.size(), 2u);
    EXPECT_EQ(ended[0]["success"], false);
    EXPECT_EQ(ended[1]["success"], true);
    // Unlike the attempt's end, this event is recorded after the level-up, so the win on level 1
    // carries a 2.
    EXPECT_EQ(ended[1]["playerLevel"], 2);
    EXPECT_EQ(ended[1]["saved"], true);
    auto loaded = Events("LevelLoaded");
    ASSERT_EQ(loaded.size(), 3u);
    // The three loads are "Meadow", its replay after the loss, and "Harbor" at index 1.
    EXPECT_EQ(loaded[2]["index"], 1);
}

TEST_F(GameLoop, GameOverPanelOpensOneRealAndOneGameSecondAfterTheFinish) {
    Build();
    StartGame();
    AdvanceTo(GamePhaseType::Running);
    scene.tutorials.StopActive();
    engine().RunFor(0.6f);  // the time scale is back at 1
    std::vector<std::pair<std::string, double>> opened;
    scene.panelManager->Opening.Subscribe(
        [&](const std::string& type) { opened.emplace_back(type, platform::Time::unscaledTime()); });
    // Unscaled time is used because part of the delay runs in real time.
    double finishedAt = platform::Time::unscaledTime();
    Level()->OnSomeoneReachedFinish(Player());

    // Stops just short of the two-second mark, when nothing may be shown yet. The next 0.1 seconds
    // lead past it, to 2.05.
    engine().RunFor(1.95f);
    EXPECT_TRUE(Events("GameOverShown").empty());
    engine().RunFor(0.1f);
    auto shown = Events("GameOverShown");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NEAR(shown[0]["realTime"].get<double>() - finishedAt, 2.0, 0.04);
    EXPECT_EQ(shown[0]["isSuccess"], true);
    int coins = shown[0]["earnedCoin"];
    EXPECT_GE(coins, 100);
    EXPECT_LE(coins, 199);
    auto completed = Events("LevelCompleted");
    ASSERT_EQ(completed.size(), 1u);
    // Completion is reported after the first of the two one-second waits, well before the panel
    // appears.
    EXPECT_NEAR(completed[0]["realTime"].get<double>() - finishedAt, 1.0, 0.04);
    // The in-game panel closes and the game-over panel opens one fixed step later.
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened[0].first, "GameOverPanel");
    EXPECT_NEAR(opened[0].second - finishedAt, 2.0 + platform::Time::fixedDeltaTime(), 0.04);
}

// Without the HUD and the painting nothing in the scene ends the phases before the race, so the
// built-in player ends each of them once, after its own wait.
TEST_F(GameLoop, WithoutPhaseOwnersTheAutoplayDriverStandsInForEachOnce) {
    Build();
    StartGame();
    auto& driver = game::AddAutoplayDriver();
    // The driver steps in only for phases that nothing in the scene ends. The race counts as
    // owned, because it ends when a runner reaches the finish.
    EXPECT_FALSE(game::AutoplayDriver::SceneOwns(GamePhaseType::Painting));
    EXPECT_FALSE(game::AutoplayDriver::SceneOwns(GamePhaseType::CountDown));
    EXPECT_TRUE(game::AutoplayDriver::SceneOwns(GamePhaseType::Running));
    std::vector<std::pair<GamePhaseType, double>> phases;
    platform::ScopedConnection watch =
        CpiTemplate::Game::Scripts::Behaviours::VyxLevelBehaviour::OnGamePhaseChanged.Subscribe(
            [&](GamePhaseType p) { phases.emplace_back(p, platform::Time::unscaledTime()); });
    const double start = platform::Time::unscaledTime();
    engine().RunFor(driver.PaintingSeconds + driver.PreparingSeconds + driver.CountDownSeconds + 0.2f);
    // Painting began before the subscription, so the list starts with the phase after it. The
    // first entry therefore marks the end of the painting wait, and the gap between the last two
    // is the countdown.
    ASSERT_EQ(phases.size(), 3u);
    EXPECT_EQ(phases[2].first, GamePhaseType::Running);
    EXPECT_NEAR(phases[0].second - start, driver.PaintingSeconds, 0.05);
    EXPECT_NEAR(phases[2].second - phases[1].second, driver.CountDownSeconds, 0.05);
    // An ignored completion would mean that a phase had been ended a second time.
    EXPECT_TRUE(Events("PhaseCompletionIgnored").empty());
}

// Each income level above the first adds one income step (100) to the drawn 100-199.
TEST_F(GameLoop, EarnedCoinsAtIncomeLevelOneAreTheDrawnReward) { ExpectRewardsAtIncomeLevel(1, 100, 199); }
TEST_F(GameLoop, EarnedCoinsAtIncomeLevelThreeAddTwoIncomeSteps) { ExpectRewardsAtIncomeLevel(3, 300, 399); }

TEST(EarnedCoin, IncomeBonusIsNeverNegativeAndNeverOverflows) {
    // Level 0 lies below the first level. One step less would give 50, but the bonus stops at zero
    // and the drawn 150 stays.
    EXPECT_EQ(InGameController::EarnedCoinFor(150, 0), 150);
    EXPECT_EQ(InGameController::EarnedCoinFor(150, 2), 250);
    // About two billion steps of 100 go far beyond the int range, so the result stops at the
    // largest int instead of wrapping to a negative reward.
    EXPECT_EQ(InGameController::EarnedCoinFor(150, std::numeric_limits<int32_t>::max()),
              std::numeric_limits<int>::max());
}

TEST_F(GameLoop, PausingSavesTheStatsAndResumingDoesNot) {
    Build();
    StartGame();
    PlayerData::Instance().SetCurrencyAmount(321);
    // Resuming is tried first, since after a pause 321 would already be in the store and this
    // check could not tell the two apart.
    engine().SendAppPause(false);
    EXPECT_NE(platform::Prefs::GetInt("CurrencyAmount"), 321);
    engine().SendAppPause(true);
    EXPECT_EQ(platform::Prefs::GetInt("CurrencyAmount"), 321);
}

TEST_F(GameLoop, RunnersArePlacedOnTheLevelsSpawnPoints) {
    Build();
    StartGame();
    auto spawns = Level()->BotSpawnPoints();
    // Stops the test on a mismatch, because the loop below reads exactly three spawn points.
    ASSERT_EQ(spawns.size(), 3u);
    // The race has not begun yet, so the runners still stand exactly where they were placed and no
    // tolerance is needed.
    EXPECT_EQ(Player()->transform().Position(), Level()->PlayerSpawnPoint()->Position());
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(Bot(i)->transform().Position(), spawns[i]->Position());
    EXPECT_GT(Level()->LevelLength(), 100.0f);
}

}  // namespace
