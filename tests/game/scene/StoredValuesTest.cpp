/*
 * Plays the whole game on a preferences store seeded with unusable or extreme values, or on a disk
 * that fills up, and checks what is loaded, logged and saved. The shared fixture creates the game
 * without starting it, which leaves a test time to seed the data folder. The seeded cases write
 * straight to the database, start the game and play a level to its end; the disk case blocks the
 * save at that point and later lets it through. Saved results are read from the store itself
 * rather than from the game.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "game/screens/SaveFailureNotice.h"
#include "platform/core/Log.h"
#include "platform/prefs/Prefs.h"
#include "testsupport/disk/FullDisk.h"
#include "testsupport/tempdir/TempDir.h"
#include "testsupport/wholegame/WholeGame.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t IntMax = std::numeric_limits<int32_t>::max();
constexpr int IntType = 0, FloatType = 1;

// Writes a raw SQL literal under key with the store's type code, behind the game's back.
void StoreRaw(const fs::path& dataDir, const std::string& key, int type, const std::string& literal) {
    // The literal goes into the statement as written, so 'seven', NULL or x'0700' keep their own
    // SQL type even where the type code says integer. The prefs table has to exist already. A
    // failed ASSERT leaves this helper but not the test that called it.
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open((dataDir / platform::Prefs::FileName).c_str(), &db));
    const std::string sql = "INSERT OR REPLACE INTO prefs(key, type, value) VALUES('" + key + "', " +
                            std::to_string(type) + ", " + literal + ")";
    EXPECT_EQ(SQLITE_OK, sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr)) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// A whole game on a data folder seeded before it starts.
class WholeGameRun : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::WholeGameOptions options;
        options.dataDir = dataDir.string();
        game = std::make_unique<testsupport::WholeGame>(options);
    }
    // Members of a derived fixture are destroyed before those of this class, so without the reset
    // here FullDiskRun's disk would be gone before the game.
    void TearDown() override { game.reset(); }

    bool GameOverShown() const {
        const auto& moments = game->Moments();
        return std::any_of(moments.begin(), moments.end(), [](const auto& m) { return m.name == "GameOverShown"; });
    }
    // Gives nothing for a missing key and for text, NULL or a blob, so a result also proves that
    // the value is numeric. A double holds any 32-bit integer exactly, so the equality checks lose
    // nothing.
    static std::optional<double> Stored(const std::string& key) {
        auto value = platform::Prefs::Read(key);
        if (!value) return std::nullopt;
        using Kind = platform::Preferences::StoredValue::Kind;
        if (value->kind == Kind::Integer) return static_cast<double>(value->integer);
        if (value->kind == Kind::Real) return value->real;
        return std::nullopt;
    }

    testsupport::TempDir _tempDir{"stored"};
    fs::path dataDir = _tempDir.Path();
    std::unique_ptr<testsupport::WholeGame> game;
};

struct StoredCase {
    const char* name;
    const char* key;
    int type;
    std::string literal;
    std::string warning;  // what the load says after the key; empty: a value the game can use
    // The stored value (read back as a number) once the level has ended.
    std::function<void(double stored, const nlohmann::json& ended)> check;
};

// GoogleTest finds this by argument type and prints the case's name instead of its raw bytes.
void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.name; }

class StoredValues : public WholeGameRun, public ::testing::WithParamInterface<StoredCase> {};

// Each value the game could not use as stored once hung it, corrupted it or read out of bounds;
// now each run loads a sane value with one warning and plays a level through the game-over
// screen to the next load.
TEST_P(StoredValues, LoadSaneAndPlayALevelToTheGameOverScreen) {
    const StoredCase& c = GetParam();
    // Opening creates the store whose table StoreRaw writes to; closing it leaves the file to
    // StoreRaw's own connection.
    platform::Prefs::Open(dataDir.string());  // the store of an earlier run
    platform::Prefs::Close();
    StoreRaw(dataDir, c.key, c.type, c.literal);
    platform::LogCapture logs;
    ASSERT_TRUE(game->Start().Ok());
    ASSERT_TRUE(game->PlayUntil("GameEnded"));

    const std::string warning = std::string("PlayerStats: \"") + c.key + "\" " + c.warning;
    // Counts by the common prefix, so a warning about another key or a repeated one fails the case
    // as well.
    EXPECT_EQ(logs.Count("PlayerStats: \""), c.warning.empty() ? 0u : 1u);
    if (!c.warning.empty()) {
        EXPECT_TRUE(logs.Contains(platform::LogChannel::Warning, warning)) << warning;
    }
    EXPECT_FALSE(logs.Contains("the level list is empty"));
    // The race was run and the reward paid before the level ended.
    std::vector<std::string> phases;
    for (const auto& changed : game->Events("PhaseChanged")) phases.push_back(changed["phase"]);
    EXPECT_EQ(phases, (std::vector<std::string>{"Painting", "PreparingToRun", "CountDown", "Running", "Finished"}));
    EXPECT_TRUE(GameOverShown());
    EXPECT_EQ(game->Events("CoinsChanged").size(), 1u);
    auto loaded = game->Events("LevelLoaded");
    ASSERT_FALSE(loaded.empty());
    EXPECT_GE(loaded[0]["playerLevel"].get<int>(), 1);
    EXPECT_GE(loaded[0]["index"].get<int>(), 0);
    auto ended = game->Events("GameEnded");
    EXPECT_EQ(ended[0]["saved"], true);
    auto stored = Stored(c.key);
    ASSERT_TRUE(stored.has_value()) << c.key << " is not a number in the store";
    c.check(*stored, ended[0]);
    // The next level loads.
    EXPECT_TRUE(game->RunUntil([&] { return game->LevelsLoaded() >= 2; }, 5.0));
}

const auto PlayerLevel = [](int expectedBeforeWin) {
    return [expectedBeforeWin](double stored, const nlohmann::json& ended) {
        // Whether the level is won is not fixed, so the expected value follows the traced outcome:
        // from 1, a win gives 2 and a loss stays at 1. At IntMax a win changes nothing, and the
        // test against it also keeps the addition from overflowing.
        const int after =
            ended["success"].get<bool>() && expectedBeforeWin < IntMax ? expectedBeforeWin + 1 : expectedBeforeWin;
        EXPECT_EQ(stored, after);
        EXPECT_EQ(ended["playerLevel"], after);
    };
};

// Integers out of range go to the nearer bound: -5 becomes 1, and 2147483648 becomes 2147483647.
// Values of another kind get a default, 1 for the level and 350 for the ink. The league loads as
// -1 and has become 0 by the end of the level.
INSTANTIATE_TEST_SUITE_P(
    WholeGame, StoredValues,
    ::testing::Values(
        StoredCase{"LevelZero", "PlayerLevel", IntType, "0", "holds 0, outside 1..2147483647; using 1", PlayerLevel(1)},
        StoredCase{"LevelMinusFive", "PlayerLevel", IntType, "-5", "holds -5, outside 1..2147483647; using 1",
                   PlayerLevel(1)},
        StoredCase{"LevelText", "PlayerLevel", IntType, "'seven'", "holds text \"seven\", not an integer; using 1",
                   PlayerLevel(1)},
        StoredCase{"LevelNull", "PlayerLevel", IntType, "NULL", "holds NULL, not an integer; using 1", PlayerLevel(1)},
        StoredCase{"LevelBlob", "PlayerLevel", IntType, "x'0700'", "holds a blob of 2 bytes, not an integer; using 1",
                   PlayerLevel(1)},
        StoredCase{"LevelPastTheIntegerMaximum", "PlayerLevel", IntType, "2147483648",
                   "holds 2147483648, outside 1..2147483647; using 2147483647", PlayerLevel(IntMax)},
        StoredCase{"InkText", "InkAmount", FloatType, "'full'", "holds text \"full\", not a number; using 350",
                   [](double stored, const nlohmann::json&) { EXPECT_EQ(stored, 350.0); }},
        StoredCase{"InkNull", "InkAmount", FloatType, "NULL", "holds NULL, not a number; using 350",
                   [](double stored, const nlohmann::json&) { EXPECT_EQ(stored, 350.0); }},
        StoredCase{"LeagueMinusSeven", "LeaderboardLeagueTypeIndex", IntType, "-7",
                   "holds -7, outside -1..2147483647; using -1",
                   [](double stored, const nlohmann::json&) { EXPECT_EQ(stored, 0.0); }},  // the first league
        StoredCase{"CoinsNearTheIntegerMaximum", "CurrencyAmount", IntType, "2147483600", "",
                   [](double stored, const nlohmann::json& ended) {
                       // The amount starts 47 below the maximum, so a reward of 47 or more has to
                       // stop there instead of wrapping to a negative number.
                       EXPECT_EQ(stored, IntMax);  // the reward saturates
                       EXPECT_EQ(ended["coins"], IntMax);
                   }}),
    [](const ::testing::TestParamInfo<StoredCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The same run on a disk that fills up while the game plays.
class FullDiskRun : public WholeGameRun {
protected:
    testsupport::FullDisk disk;  // outlives the game, which TearDown ends
};

TEST_F(FullDiskRun, WhileSavingFailsANoticeShowsAndTheLevelEndLandsOnceThereIsRoom) {
    ASSERT_TRUE(game->Start().Ok());
    ASSERT_TRUE(game->PlayUntil("GameOverShown"));
    // Read before the level's end is saved, so these are the values the store must still hold
    // after a failed save.
    const double levelBefore = *Stored("PlayerLevel");
    const double coinsBefore = *Stored("CurrencyAmount");
    auto& notice = *game->scene().saveNotice;
    ASSERT_FALSE(notice.IsShown());

    // Filled between the game-over screen and GameEnded, so the save that fails is the one for the
    // level's end.
    disk.SetFull(true);
    nlohmann::json ended;
    {
        platform::LogCapture logs;
        ASSERT_TRUE(game->PlayUntil("GameEnded"));
        ended = game->Events("GameEnded").at(0);
        EXPECT_EQ(ended["saved"], false);
        EXPECT_TRUE(notice.IsShown());
        ASSERT_EQ(game->Events("SaveNotice").size(), 1u);
        EXPECT_EQ(game->Events("SaveNotice")[0]["text"], "Progress can't be saved");
        EXPECT_TRUE(logs.Contains(platform::LogChannel::Error, "database or disk is full"));

        // The game plays on, retrying; nothing of the level's end has landed.
        game->RunUntil([] { return false; }, 6.0);
        EXPECT_TRUE(notice.IsShown());
        EXPECT_EQ(*Stored("PlayerLevel"), levelBefore);
        EXPECT_EQ(*Stored("CurrencyAmount"), coinsBefore);
        EXPECT_EQ(Stored("gmProgressLevel").value_or(1), 1);
    }

    disk.SetFull(false);
    ASSERT_TRUE(game->RunUntil([&] { return !notice.IsShown(); }, 2.5));
    // The retry must land the very values traced at the failed save, so the reward is neither lost
    // nor paid twice.
    EXPECT_EQ(*Stored("PlayerLevel"), ended["playerLevel"].get<double>());
    EXPECT_EQ(*Stored("CurrencyAmount"), ended["coins"].get<double>());
    EXPECT_GT(*Stored("CurrencyAmount"), coinsBefore);
    // The progress level may lag behind the player's level but not run ahead of it; a missing key
    // counts as 1.
    EXPECT_LE(Stored("gmProgressLevel").value_or(1), *Stored("PlayerLevel"));
    EXPECT_EQ(game->Events("SaveNotice").back()["shown"], false);
}

}  // namespace
