/*
 * Checks a static store of player statistics that keeps typed records in memory, marks changed
 * ones dirty and writes them to a preferences database. Initialize takes a table of default
 * records, loads stored values into it or writes the defaults, and starts a recurring save pass;
 * Set changes a record, and SaveDirtyStats writes the dirty ones at once. Relaunch swaps the
 * engine while the preferences stay, which stands for a new start of the game. Several cases write
 * preferences directly, so that a later write by the store shows up as an overwrite.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <limits>
#include <memory>

#include "kit/runtime/InvalidCastError.h"
#include "kit/runtime/ZepLog.h"
#include "kit/runtime/coroutines/CoroutineController.h"
#include "kit/stats/PlayerStats.h"
#include "platform/core/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/Engine.h"
#include "platform/time/Time.h"
#include "testsupport/disk/FullDisk.h"
#include "testsupport/tempdir/TempDir.h"

using namespace Korvald::Plugins::KorStats::Models;
using platform::Engine;
using platform::Prefs;
using Plugins::KorStats::PlayerStats;
using Plugins::KorStats::StatTable;
using ZephyrUtils::InvalidCastError;

namespace {

// This tick count is 09/28/2022 22:13:20, the text that one of the warnings below expects.
const DateTime kDay = DateTicks::At(638'000'000'000'000'000);

// Each call returns new records, so a launch starts from untouched defaults. For the numeric types
// the first argument is both default and lower bound and the second is the upper bound: Level
// starts at 1 and stays within 1 to 100.
std::shared_ptr<StatTable> MakeTable() {
    auto t = std::make_shared<StatTable>();
    t->Add("Coins", std::make_shared<IntStat>(0, 1000));
    t->Add("Ink", std::make_shared<FloatStat>(350.0f, std::numeric_limits<float>::max()));
    t->Add("Sound", std::make_shared<BoolStat>(true));
    t->Add("Big", std::make_shared<LongStat>(0, std::numeric_limits<int64_t>::max()));
    t->Add("Seen", std::make_shared<DateStat>(kDay));
    t->Add("Name", std::make_shared<StringStat>("anon"));
    t->Add("Level", std::make_shared<IntStat>(1, 100));
    return t;
}

// A value type the store does not know how to persist.
struct DoubleStat : BaseStat {
    std::type_index GetStatType() const override { return typeid(double); }

protected:
    std::any GetValue() const override { return 0.0; }
};

struct PlayerStatsTest : ::testing::Test {
    // Members are constructed before this body and destroyed after the destructor's, so the
    // directory object outlives the open database.
    PlayerStatsTest() { Prefs::Open(dir.String()); }
    ~PlayerStatsTest() override { Prefs::Close(); }

    // A new run of the game on the same preferences file.
    void Relaunch() {
        // The old engine goes first so that two are not alive at once; assigning directly would
        // build the new one before deleting the old.
        engine.reset();
        engine = std::make_unique<Engine>();
    }

    testsupport::TempDir dir{"stats"};
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
};

}  // namespace

TEST_F(PlayerStatsTest, FirstLaunchWritesEveryDefaultAndTheFirstPassWritesNothing) {
    auto table = MakeTable();
    PlayerStats::Initialize(table);
    // The fallback of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(Prefs::GetInt("Coins", -1), 0);
    EXPECT_EQ(Prefs::GetFloat("Ink"), 350.0f);
    EXPECT_EQ(Prefs::GetInt("Sound", -1), 1);
    // 64-bit values and dates are kept as text, while 32-bit integers and booleans share the
    // integer type.
    EXPECT_EQ(Prefs::GetString("Big"), "0");
    EXPECT_EQ(Prefs::GetString("Seen"), "638000000000000000");
    EXPECT_EQ(Prefs::GetString("Name"), "anon");
    EXPECT_EQ(Prefs::GetInt("Level"), 1);
    for (auto& [key, stat] : *table) EXPECT_FALSE(stat->IsDirty()) << key;
    EXPECT_TRUE(PlayerStats::HasStat("Coins"));
    EXPECT_FALSE(PlayerStats::HasStat("Nope"));

    // Changed behind the store's back: the first pass must leave it alone.
    Prefs::SetInt("Coins", 77);
    engine->RunFrame(0.01f);
    engine->RunFrame(0.01f);
    EXPECT_EQ(Prefs::GetInt("Coins"), 77);
}

TEST_F(PlayerStatsTest, SecondLaunchLoadsStoredValuesIntoFreshRecords) {
    PlayerStats::Initialize(MakeTable());
    PlayerStats::Set<int32_t>("Coins", 250);
    PlayerStats::Set<float>("Ink", 420.5f);
    PlayerStats::Set<bool>("Sound", false);
    PlayerStats::Set<int64_t>("Big", 9'000'000'000'000);
    PlayerStats::Set<DateTime>("Seen", kDay + TickDuration{123});
    PlayerStats::Set("Name", "Ada");
    PlayerStats::SaveDirtyStats();
    // Written past the store after its last save, so the 7 can reach a record only through the
    // next launch's load.
    Prefs::SetInt("Level", 7);

    Relaunch();
    auto table = MakeTable();
    int changes = 0;
    auto oldCoins = table->At("Coins");
    platform::ScopedConnection c = oldCoins->Changed.Subscribe([&] { ++changes; });
    PlayerStats::Initialize(table);
    EXPECT_NE(table->At("Coins"), oldCoins);  // replaced: early subscriptions are gone
    EXPECT_EQ(PlayerStats::Get<int32_t>("Coins"), 250);
    EXPECT_EQ(PlayerStats::Get<float>("Ink"), 420.5f);
    EXPECT_FALSE(PlayerStats::Get<bool>("Sound"));
    EXPECT_EQ(PlayerStats::Get<int64_t>("Big"), 9'000'000'000'000);
    EXPECT_EQ(PlayerStats::Get<DateTime>("Seen"), kDay + TickDuration{123});
    EXPECT_EQ(PlayerStats::Get<std::string>("Name"), "Ada");
    EXPECT_EQ(PlayerStats::Get<int32_t>("Level"), 7);
    for (auto& [key, stat] : *table) EXPECT_FALSE(stat->IsDirty()) << key;
    auto& level = dynamic_cast<IntStat&>(*table->At("Level"));
    // The stored value carries no bounds, so the new record must take them from the default one.
    // That is why -5 becomes 1 and 5000 becomes 1000 below.
    EXPECT_EQ(level.Min, 1);
    EXPECT_EQ(level.Max, 100);
    PlayerStats::Set<int32_t>("Level", -5);
    EXPECT_EQ(PlayerStats::Get<int32_t>("Level"), 1);
    PlayerStats::Set<int32_t>("Coins", 5000);
    EXPECT_EQ(PlayerStats::Get<int32_t>("Coins"), 1000);
    EXPECT_EQ(changes, 0);
}

TEST_F(PlayerStatsTest, DirtyStatsAreSavedEveryFifteenSecondsOfRealTime) {
    PlayerStats::Initialize(MakeTable());
    engine->RunFrame(0.1f);  // the first pass
    // A time scale of zero stops scaled game time, so a save that still happens shows that the
    // interval follows real time.
    platform::Time::SetTimeScale(0.0f);
    PlayerStats::Set<int32_t>("Coins", 12);
    PlayerStats::Set<int32_t>("Coins", 13);
    // This stretch ends half a second short of the fifteen, so the stored value is still the
    // default 0. One more second crosses the mark, and the pass writes the later of the two sets,
    // 13.
    engine->RunFor(14.5f, 0.1f);
    EXPECT_EQ(Prefs::GetInt("Coins"), 0);
    EXPECT_TRUE(PlayerStats::Table()->At("Coins")->IsDirty());
    engine->RunFor(1.0f, 0.1f);
    EXPECT_EQ(Prefs::GetInt("Coins"), 13);
    EXPECT_FALSE(PlayerStats::Table()->At("Coins")->IsDirty());
    // The pass must go on after a save, not end with it.
    EXPECT_TRUE(ZephyrCoroutine::CoroutineController::IsCoroutineRunning("PlayerStatsSavePlayerStatsCoroutine"));
}

TEST_F(PlayerStatsTest, SaveDirtyStatsWritesAtOnceAndOnlyDirtyRecords) {
    PlayerStats::Initialize(MakeTable());
    PlayerStats::Set<bool>("Sound", false);
    Prefs::SetInt("Coins", 55);  // clean record: must not be rewritten
    PlayerStats::SaveDirtyStats();
    EXPECT_EQ(Prefs::GetInt("Sound", -1), 0);
    EXPECT_EQ(Prefs::GetInt("Coins"), 55);
}

TEST_F(PlayerStatsTest, AFailedWriteKeepsTheRecordDirty) {
    PlayerStats::Initialize(MakeTable());
    PlayerStats::Set<int32_t>("Coins", 9);
    Prefs::Close();
    {
        platform::LogCapture quiet;
        // With the preferences closed this write can't succeed. The dirty flag has to survive,
        // because a save skips clean records and the 9 would be lost.
        PlayerStats::SaveDirtyStats();
    }
    EXPECT_TRUE(PlayerStats::Table()->At("Coins")->IsDirty());
    Prefs::Open(dir.String());
    PlayerStats::SaveDirtyStats();
    EXPECT_EQ(Prefs::GetInt("Coins"), 9);
}

TEST_F(PlayerStatsTest, MisuseThrowsTheTablesErrors) {
    PlayerStats::Initialize(MakeTable());
    EXPECT_THROW(PlayerStats::Get<int32_t>("Missing"), std::out_of_range);
    EXPECT_THROW(PlayerStats::Set<int32_t>("Missing", 1), std::out_of_range);
    // Ink is a float record, and access as an integer throws instead of converting. The refused
    // write leaves 350 in place.
    EXPECT_THROW(PlayerStats::Get<int32_t>("Ink"), InvalidCastError);
    EXPECT_THROW(PlayerStats::Set<int32_t>("Ink", 400), InvalidCastError);
    EXPECT_EQ(PlayerStats::Get<float>("Ink"), 350.0f);
}

TEST_F(PlayerStatsTest, UnsupportedTypeFailsOnLoadAndOnSave) {
    auto saving = std::make_shared<StatTable>();
    saving->Add("Odd", std::make_shared<DoubleStat>());
    // Nothing is stored under Odd yet, so Initialize takes the path that writes the default, and
    // the error comes from saving.
    EXPECT_THROW(PlayerStats::Initialize(saving), InvalidCastError);

    Relaunch();
    // With a stored value present the same table now fails while loading. The space at the end of
    // the expected message is part of the comparison.
    Prefs::SetFloat("Odd", 1.0f);
    try {
        PlayerStats::Initialize(saving);
        FAIL() << "expected an invalid cast";
    } catch (const InvalidCastError& e) {
        EXPECT_EQ(std::string(e.what()), "Wrong Type System.Double in default player data dictionary ");
    }
}

TEST_F(PlayerStatsTest, DateStoredInTheBinaryFormIsDecoded) {
    const int64_t ticks = 638'000'000'000'000'000;
    // The ticks lie below bit 62 (about 6.4e17 against 4.6e18), so setting that bit leaves them
    // intact, and the loader must strip it to get the same date.
    const int64_t binary = static_cast<int64_t>(static_cast<uint64_t>(ticks) | (1ull << 62));  // UTC kind
    Prefs::SetString("Seen", std::to_string(binary));
    ZephyrLog::ZepLog::IsDebugModeOn = true;
    PlayerStats::Log().DebugLevel = ZephyrLog::DebugLevels::Debug;
    platform::LogCapture logs;
    PlayerStats::Initialize(MakeTable());
    // The logger's level and the switch are static and outlive this test, so both are set back as
    // soon as the launch is over.
    PlayerStats::Log().DebugLevel = ZephyrLog::DebugLevels::Info;
    ZephyrLog::ZepLog::IsDebugModeOn = false;
    EXPECT_EQ(PlayerStats::Get<DateTime>("Seen"), DateTicks::At(ticks));
    EXPECT_TRUE(logs.Contains("[DEBUG] [PlayerStats] : Incoming value was saved as Binary"));
    EXPECT_TRUE(logs.Contains("[DEBUG] [PlayerStats] : Populating Seen"));
    EXPECT_TRUE(logs.Contains("[DEBUG] [PlayerStats] : Value 0 with Key Coins Saved"));
}

TEST_F(PlayerStatsTest, DebugLinesStayBelowTheStoresThreshold) {
    ZephyrLog::ZepLog::IsDebugModeOn = true;
    platform::LogCapture logs;
    PlayerStats::Initialize(MakeTable());
    PlayerStats::Set<int32_t>("Coins", 3);
    PlayerStats::SaveDirtyStats();
    ZephyrLog::ZepLog::IsDebugModeOn = false;
    // The switch is on, so it is the logger's own level, Info, that drops the debug lines of the
    // load and the save.
    EXPECT_TRUE(logs.Lines().empty());
}

namespace {

// Writes a raw SQL literal under key with the store's type code, behind the store's back.
void StoreRaw(const std::string& dataDir, const std::string& key, int type, const std::string& literal) {
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open((dataDir + "/" + Prefs::FileName).c_str(), &db));
    // The literal goes into the statement as it is, so a case can store NULL, a blob or a number
    // as well as text; text must bring its own SQL quotes.
    const std::string sql = "INSERT OR REPLACE INTO prefs(key, type, value) VALUES('" + key + "', " +
                            std::to_string(type) + ", " + literal + ")";
    EXPECT_EQ(SQLITE_OK, sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr)) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// These must equal the type codes in the prefs table, or a row would be planted under another type
// than its case states.
constexpr int IntType = 0, FloatType = 1, StringType = 2;

}  // namespace

TEST_F(PlayerStatsTest, StoredValuesARecordCannotHoldGiveWayToItsDefaultOrNearestBound) {
    struct Case {
        const char* key;
        int type;
        std::string literal;
        std::string warning;  // after the key
    };
    // Numbers out of range move to the nearest bound: 2147483648 for Level gives 100, so it must
    // be read wider than 32 bits and not wrap to a negative. Values of the wrong kind give the
    // default instead, even the text 3 for an integer. SQLite reads 1e999 as infinity, which
    // counts as no finite number, while 1e300 is finite and is cut to the largest float.
    const std::vector<Case> cases = {
        {"Level", IntType, "0", "holds 0, outside 1..100; using 1"},
        {"Level", IntType, "-5", "holds -5, outside 1..100; using 1"},
        {"Level", IntType, "2147483648", "holds 2147483648, outside 1..100; using 100"},
        {"Level", IntType, "'abc'", "holds text \"abc\", not an integer; using 1"},
        {"Level", IntType, "NULL", "holds NULL, not an integer; using 1"},
        {"Level", IntType, "x'00ff'", "holds a blob of 2 bytes, not an integer; using 1"},
        {"Level", IntType, "2.5", "holds 2.5, not an integer; using 1"},
        {"Level", StringType, "'3'", "holds text \"3\", not an integer; using 1"},
        {"Ink", FloatType, "'lots'", "holds text \"lots\", not a number; using 350"},
        {"Ink", FloatType, "NULL", "holds NULL, not a number; using 350"},
        {"Ink", FloatType, "1e999", "holds inf, not a finite number; using 350"},
        {"Ink", FloatType, "100.0", "holds 100, outside 350..3.4028235e+38; using 350"},
        {"Ink", FloatType, "1e300", "holds 1e+300, outside 350..3.4028235e+38; using 3.4028235e+38"},
        {"Sound", IntType, "7", "holds 7, not a boolean (0 or 1); using True"},
        {"Big", StringType, "'many'", "holds text \"many\", not a 64-bit integer; using 0"},
        {"Big", StringType, "'-3'", "holds text \"-3\", outside 0..9223372036854775807; using 0"},
        {"Seen", StringType, "'soon'", "holds text \"soon\", not a date; using 09/28/2022 22:13:20"},
        {"Name", StringType, "NULL", "holds NULL, not a text; using anon"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.literal);
        // Clears what the row before left behind. The six records without a planted value then
        // take their defaults silently, and the one expected warning is the complete list.
        Prefs::DeleteAll();
        StoreRaw(dir.Path(), c.key, c.type, c.literal);
        Relaunch();
        platform::LogCapture logs;
        auto table = MakeTable();
        PlayerStats::Initialize(table);
        const std::string expected = std::string("PlayerStats: \"") + c.key + "\" " + c.warning;
        EXPECT_EQ(logs.Texts(platform::LogChannel::Warning), std::vector<std::string>{expected});

        // The sane value is written back at once, and the next launch warns no more.
        EXPECT_FALSE(table->At(c.key)->IsDirty());
        Relaunch();
        logs.Clear();
        auto again = MakeTable();
        PlayerStats::Initialize(again);
        EXPECT_TRUE(logs.Texts(platform::LogChannel::Warning).empty());
        EXPECT_EQ(again->At(c.key)->GetStatType(), table->At(c.key)->GetStatType());
    }
    Relaunch();
    // The warning shows the bound as rounded text, so this run checks that the record holds the
    // exact float maximum.
    StoreRaw(dir.Path(), "Ink", FloatType, "1e300");
    PlayerStats::Initialize(MakeTable());
    EXPECT_EQ(PlayerStats::Get<float>("Ink"), std::numeric_limits<float>::max());
}

TEST_F(PlayerStatsTest, TheLevelEndWritesLandWithTheStatsOrNotAtAll) {
    PlayerStats::Initialize(MakeTable());
    engine->RunFrame(0.1f);
    PlayerStats::Set<int32_t>("Level", 2);
    // The callback's writes share one transaction with the dirty records, so the level and the
    // counter land together.
    EXPECT_TRUE(PlayerStats::SaveDirtyStats([] { Prefs::SetInt("counter", 2); }));
    EXPECT_EQ(Prefs::GetInt("Level"), 2);
    EXPECT_EQ(Prefs::GetInt("counter"), 2);

    // Inside a caller's scope that is then dropped: nothing lands and the record stays dirty.
    PlayerStats::Set<int32_t>("Level", 3);
    {
        Prefs::Transaction outer;
        // The inner save reports success, but the outer transaction ends without a commit and
        // takes its writes back. The record may turn clean only once the outer scope commits;
        // otherwise level 3 would be skipped by later saves.
        EXPECT_TRUE(PlayerStats::SaveDirtyStats([] { Prefs::SetInt("counter", 3); }));
    }
    EXPECT_EQ(Prefs::GetInt("Level"), 2);
    EXPECT_EQ(Prefs::GetInt("counter"), 2);
    EXPECT_TRUE(PlayerStats::Table()->At("Level")->IsDirty());
}

TEST_F(PlayerStatsTest, WhileSavingFailsTheStoreSaysSoAndTriesAgainUntilItWorks) {
    testsupport::FullDisk disk;
    Relaunch();
    Prefs::Close();
    Prefs::Open(dir.Path());  // reopened on the disk that can fill up
    PlayerStats::Initialize(MakeTable());
    engine->RunFrame(0.1f);
    std::vector<bool> changes;
    // Declared after the vector, so the subscription ends before the vector it writes to is
    // destroyed.
    platform::ScopedConnection c = PlayerStats::SaveFailingChanged.Subscribe([&](bool f) { changes.push_back(f); });

    disk.SetFull(true);
    PlayerStats::Set<int32_t>("Coins", 40);
    PlayerStats::Set<int32_t>("Level", 4);
    {
        platform::LogCapture logs;
        // The full disk fails the whole attempt, the callback's counter included, and the result
        // tells the caller so.
        EXPECT_FALSE(PlayerStats::SaveDirtyStats([] { Prefs::SetInt("counter", 4); }));
        EXPECT_TRUE(logs.Contains(platform::LogChannel::Error, "database or disk is full"));
        EXPECT_TRUE(logs.Contains(platform::LogChannel::Error, "PlayerStats: progress can't be saved"));
        engine->RunFor(5.0f, 0.1f);  // attempts every two seconds, reported once
        EXPECT_EQ(logs.Count("PlayerStats: progress can't be saved"), 1u);
    }
    EXPECT_TRUE(PlayerStats::IsSaveFailing());
    EXPECT_TRUE(PlayerStats::Table()->At("Coins")->IsDirty());
    // The event reports changes of state, not attempts: several failures in a row add a single
    // true, and the recovery below adds one false.
    EXPECT_EQ(changes, std::vector<bool>{true});

    disk.SetFull(false);
    engine->RunFor(2.1f, 0.1f);  // the next attempt, well before the regular pass
    EXPECT_FALSE(PlayerStats::IsSaveFailing());
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
    EXPECT_EQ(Prefs::GetInt("Coins"), 40);
    EXPECT_EQ(Prefs::GetInt("Level"), 4);
    EXPECT_FALSE(Prefs::HasKey("counter"));  // the caller's writes went with the failed attempt
    // Locals are destroyed before the fixture's destructor runs, so closing here makes sure that
    // the database is closed while the disk object still exists.
    Prefs::Close();
}
