/*
 * Checks the player's stats from their registered defaults, through clamping and change tracking,
 * to what ends up in the preferences file. Launches that must leave something behind run in a
 * forked child, and the parent then opens the same temporary directory to see what survived. Apart
 * from the exit status, that directory is all that passes between the two, since memory changed in
 * the child never reaches the parent. Within a launch the store is opened first, then the stats
 * are initialised with a table, and after that values go through the player instance.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "game/data/PlayerData.h"
#include "game/data/StatKeys.h"
#include "kit/runtime/InvalidCastError.h"
#include "kit/stats/PlayerStats.h"
#include "platform/prefs/Preferences.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/Engine.h"
#include "testsupport/tempdir/TempDir.h"

using namespace Korvald::Plugins::KorStats::Models;
using Game::Scripts::Models::PlayerData;
using Game::Scripts::Models::StatKeys;
using platform::Engine;
using platform::Preferences;
using platform::Prefs;
using Plugins::KorStats::PlayerStats;

namespace {

// Runs body in a child process (a separate launch of the game) and returns its wait status.
int RunLaunch(const std::function<void()>& body) {
    // The child gets a copy of the process's static state, so whatever the body opens or changes
    // there stays out of the parent and of later tests.
    pid_t pid = fork();
    if (pid == 0) {
        body();
        // Skips exit handlers and static destructors and keeps the child from going on to run the
        // remaining tests. A body that wants its data stored must save it itself.
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// What the game's start-up does for the stats on a launch.
void StartGame(const std::string& dataDir, Engine& engine) {
    // Opened before the stats are initialised, so that they can take up values saved by an earlier
    // launch.
    Prefs::Open(dataDir);
    PlayerStats::Initialize(PlayerData::Stats());
    engine.RunFrame(1.0f / 60.0f);
}

}  // namespace

TEST(PlayerData, RegistersTheTenStatsInOrderWithTheirRanges) {
    auto table = PlayerData::CreateDefaultStats();
    std::vector<std::string> keys;
    for (auto& [key, stat] : *table) keys.push_back(key);
    // Compared as a list, so a stat that is added, dropped or moved fails here. The strings are
    // spelled out because they are also the names under which values are saved, so a changed key
    // would no longer find an existing player's value.
    EXPECT_EQ(keys, (std::vector<std::string>{"CurrencyAmount", "PlayerLevel", "FirstLevelCompleted", "Vibration",
                                              "Sound", "LeaderboardLeagueTypeIndex", "InkAmount", "InkUpgradeLevel",
                                              "IncomeUpgradeLevel", "LeaderboardPosition"}));
    struct IntCase {
        const char* key;
        int32_t min;
    };
    // Each of these stats starts at its own minimum, so one number serves for both checks: a new
    // player has level 1 and league index -1.
    for (IntCase c : {IntCase{StatKeys::CurrencyAmount, 0}, IntCase{StatKeys::PlayerLevel, 1},
                      IntCase{StatKeys::LeaderboardLeagueTypeIndex, -1}, IntCase{StatKeys::InkUpgradeLevel, 1},
                      IntCase{StatKeys::IncomeUpgradeLevel, 1}, IntCase{StatKeys::LeaderboardPosition, 1}}) {
        // The cast to a reference throws when the stat has another type, so this line also checks
        // that the key was registered as an integer.
        auto& stat = dynamic_cast<IntStat&>(*table->At(c.key));
        EXPECT_EQ(stat.Min, c.min) << c.key;
        EXPECT_EQ(stat.Current, c.min) << c.key;
        EXPECT_EQ(stat.Max, std::numeric_limits<int32_t>::max()) << c.key;
    }
    auto& ink = dynamic_cast<FloatStat&>(*table->At(StatKeys::InkAmount));
    EXPECT_EQ(ink.Min, 350.0f);
    EXPECT_EQ(ink.Current, 350.0f);
    EXPECT_EQ(ink.Max, std::numeric_limits<float>::max());
    EXPECT_FALSE(dynamic_cast<BoolStat&>(*table->At(StatKeys::FirstLevelCompleted)).Current);
    EXPECT_TRUE(dynamic_cast<BoolStat&>(*table->At(StatKeys::Vibration)).Current);
    EXPECT_TRUE(dynamic_cast<BoolStat&>(*table->At(StatKeys::Sound)).Current);
}

TEST(PlayerData, FirstLaunchOfTenFramesLeavesTheTenDefaultsInTheStore) {
    testsupport::TempDir dir{"data"};
    int status = RunLaunch([&] {
        Engine engine;
        StartGame(dir.String(), engine);
        // StartGame has already run one frame, so nine more make ten.
        for (int i = 0; i < 9; ++i) engine.RunFrame(1.0f / 60.0f);
        Prefs::Close();
    });
    ASSERT_TRUE(WIFEXITED(status));
    Preferences prefs = Preferences::Open(dir.File(Prefs::FileName));
    // The fallback -9 differs from all the expected values, so a key that was never written cannot
    // pass for a saved default.
    EXPECT_EQ(prefs.GetInt("CurrencyAmount", -9), 0);
    EXPECT_EQ(prefs.GetInt("PlayerLevel", -9), 1);
    // Booleans are stored as integers: false reads back as 0 and true as 1.
    EXPECT_EQ(prefs.GetInt("FirstLevelCompleted", -9), 0);
    EXPECT_EQ(prefs.GetInt("Vibration", -9), 1);
    EXPECT_EQ(prefs.GetInt("Sound", -9), 1);
    EXPECT_EQ(prefs.GetInt("LeaderboardLeagueTypeIndex", -9), -1);
    EXPECT_EQ(prefs.GetFloat("InkAmount", -9.0f), 350.0f);
    EXPECT_EQ(prefs.GetInt("InkUpgradeLevel", -9), 1);
    EXPECT_EQ(prefs.GetInt("IncomeUpgradeLevel", -9), 1);
    EXPECT_EQ(prefs.GetInt("LeaderboardPosition", -9), 1);
}

TEST(PlayerData, SecondLaunchReadsWhatTheFirstSaved) {
    testsupport::TempDir dir{"data"};
    int status = RunLaunch([&] {
        Engine engine;
        StartGame(dir.String(), engine);
        auto& player = PlayerData::Instance();
        player.SetCurrencyAmount(640);
        player.SetPlayerLevel(7);
        player.SetVibration(false);
        player.SetSound(false);
        player.SetLeaderboardLeagueIndex(2);
        player.SetInkAmount(512.5f);
        PlayerStats::SaveDirtyStats();  // the quit save
        Prefs::Close();
    });
    ASSERT_TRUE(WIFEXITED(status));

    Engine engine;
    Prefs::Open(dir.String());
    // A fresh table holds only defaults, so the 640 coins and level 7 below can only come from the
    // file that the child left.
    PlayerStats::Initialize(PlayerData::CreateDefaultStats());
    auto& player = PlayerData::Instance();
    EXPECT_EQ(player.CurrencyAmount(), 640);
    EXPECT_EQ(player.PlayerLevel(), 7);
    EXPECT_FALSE(player.Vibration());
    EXPECT_FALSE(player.Sound());
    // The first launch never set this one or the ink upgrade level, so both must still read as
    // their defaults.
    EXPECT_FALSE(player.FirstLevelCompleted());
    EXPECT_EQ(player.LeaderboardLeagueIndex(), 2);
    EXPECT_EQ(player.InkAmount(), 512.5f);
    EXPECT_EQ(player.InkUpgradeLevel(), 1);
    Prefs::Close();
}

TEST(PlayerData, AKilledProcessLosesOnlyChangesNoSavePassWrote) {
    struct Case {
        const char* name;
        // Runs in the child between the coin change and the kill, and so decides whether a save
        // happens in time.
        std::function<void(Engine&)> beforeKill;
        int32_t expectedCoins;
    };
    // The first save pass is over before the coins are set. Ten more seconds do not reach the next
    // pass, so the 500 coins are lost and the file keeps 0, while 15.5 seconds do reach it. The
    // last case runs no frames and saves directly.
    std::vector<Case> cases = {
        {"killed before the next pass", [](Engine& e) { e.RunFor(10.0f, 0.1f); }, 0},
        {"a periodic pass ran", [](Engine& e) { e.RunFor(15.5f, 0.1f); }, 500},
        {"the pause save ran", [](Engine&) { PlayerStats::SaveDirtyStats(); }, 500},
    };
    for (auto& c : cases) {
        testsupport::TempDir dir{"data"};
        int status = RunLaunch([&] {
            Engine engine;
            StartGame(dir.String(), engine);  // the first pass runs here
            PlayerData::Instance().SetCurrencyAmount(500);
            c.beforeKill(engine);
            // SIGKILL cannot be caught, so no destructor, handler or closing of the store gets a
            // chance to write anything late.
            raise(SIGKILL);
        });
        ASSERT_TRUE(WIFSIGNALED(status)) << c.name;
        ASSERT_EQ(WTERMSIG(status), SIGKILL) << c.name;
        Preferences prefs = Preferences::Open(dir.File(Prefs::FileName));
        EXPECT_EQ(prefs.GetInt("CurrencyAmount", -9), c.expectedCoins) << c.name;
        // Level 1 shows that the first pass did write the file, so 0 coins in the first case is a
        // saved default and not a missing key.
        EXPECT_EQ(prefs.GetInt("PlayerLevel", -9), 1) << c.name;
    }
}

TEST(PlayerData, PropertiesUseTheirKeysAndTypes) {
    testsupport::TempDir dir{"data"};
    Engine engine;
    Prefs::Open(dir.String());
    auto table = PlayerData::CreateDefaultStats();
    PlayerStats::Initialize(table);
    auto& player = PlayerData::Instance();
    int coinChanges = 0;
    // The test keeps the table it handed to PlayerStats, so it can watch the same stat that the
    // player's setter changes.
    platform::ScopedConnection c = table->At(StatKeys::CurrencyAmount)->Changed.Subscribe([&] { ++coinChanges; });
    player.SetCurrencyAmount(10);
    // Writing the value that is already there raises no change event, so the count stays at 1.
    player.SetCurrencyAmount(10);
    EXPECT_EQ(coinChanges, 1);
    player.SetLeaderboardLeagueIndex(3);
    EXPECT_EQ(PlayerStats::Get<int32_t>("LeaderboardLeagueTypeIndex"), 3);
    // 100 lies below the minimum of 350 and is clamped to it. That equals the current value, so
    // the stat does not become dirty.
    player.SetInkAmount(100.0f);
    EXPECT_EQ(player.InkAmount(), 350.0f);
    EXPECT_FALSE(table->At(StatKeys::InkAmount)->IsDirty());
    player.SetFirstLevelCompleted(true);
    player.SetInkUpgradeLevel(4);
    player.SetIncomeUpgradeLevel(5);
    player.SetLeaderboardPosition(6);
    EXPECT_TRUE(player.FirstLevelCompleted());
    EXPECT_EQ(player.InkUpgradeLevel(), 4);
    EXPECT_EQ(player.IncomeUpgradeLevel(), 5);
    EXPECT_EQ(player.LeaderboardPosition(), 6);
    // Ink is a float stat, and asking for it as an integer throws instead of converting.
    EXPECT_THROW(PlayerStats::Get<int32_t>(StatKeys::InkAmount), ZephyrUtils::InvalidCastError);
    PlayerStats::SaveDirtyStats();
    EXPECT_EQ(Prefs::GetInt("LeaderboardLeagueTypeIndex"), 3);
    EXPECT_EQ(Prefs::GetInt("FirstLevelCompleted"), 1);
    Prefs::Close();
}

TEST(PlayerData, BeforeTheStoreIsInitialisedTheRegisteredDefaultsAnswer) {
    // Runs in a child because resetting the shared stats would otherwise carry over into later
    // tests. The result comes back as the exit code, since a failure recorded inside the child
    // would be lost to the parent.
    int status = RunLaunch([] {
        PlayerStats::Reset();
        PlayerData::ResetStats();
        auto& player = PlayerData::Instance();
        bool ok = player.CurrencyAmount() == 0 && player.PlayerLevel() == 1 && !player.FirstLevelCompleted() &&
                  player.Vibration() && player.LeaderboardLeagueIndex() == -1 && player.InkAmount() == 350.0f &&
                  player.InkUpgradeLevel() == 1 && player.IncomeUpgradeLevel() == 1 &&
                  player.LeaderboardPosition() == 1;
        player.SetPlayerLevel(0);  // clamped like any write, and not persisted
        ok = ok && player.PlayerLevel() == 1 && !Prefs::IsOpen();
        _exit(ok ? 0 : 1);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
