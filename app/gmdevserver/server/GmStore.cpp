/*
 * Keeps players and everything they send in one SQLite file, and reads it all back as a JSON
 * report. A handshake finds or creates the player row, and the player id it yields keys the later
 * progress, session, payment and token rows. Methods that take a request, receipt or entry key
 * look for it first, so a resend adds no second row. The methods share one connection and take
 * _mutex before touching it. Writes of more than one statement also open a Transaction and must
 * reach Commit, while single inserts rely on SQLite's own per-statement commit.
 */
#include "app/gmdevserver/server/GmStore.h"

#include <chrono>
#include <stdexcept>

#include <sqlite3.h>

#include "app/gmdevserver/server/SqliteStatement.h"

namespace gmdev {

namespace {

// Runs at every open, so each statement must be harmless on a store that already has the table. IF
// NOT EXISTS leaves an existing table as it is, so a column added here does not reach older files.
// The player_id columns declare no foreign key, so SQLite does not check that the player exists.
// In session_entries, confirmed_at stays NULL until the key is confirmed.
constexpr const char* Schema = R"sql(
CREATE TABLE IF NOT EXISTS players (
  player_id INTEGER PRIMARY KEY AUTOINCREMENT,
  device_id TEXT NOT NULL UNIQUE,
  platform INTEGER, environment INTEGER, user_age INTEGER,
  language TEXT, device_model TEXT, device_os TEXT, client_version TEXT,
  ab_test_id INTEGER, ab_test_group INTEGER,
  handshakes INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL, last_seen_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS progress (
  id INTEGER PRIMARY KEY AUTOINCREMENT, player_id INTEGER NOT NULL,
  step_name TEXT NOT NULL, step_count INTEGER NOT NULL, step_duration INTEGER NOT NULL,
  status INTEGER NOT NULL, received_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS progress_requests (
  player_id INTEGER NOT NULL, request_id TEXT NOT NULL, answer TEXT NOT NULL,
  received_at INTEGER NOT NULL, PRIMARY KEY (player_id, request_id));
CREATE TABLE IF NOT EXISTS session_entries (
  entry_key TEXT PRIMARY KEY, player_id INTEGER NOT NULL, duration INTEGER NOT NULL,
  impression_data TEXT NOT NULL, received_at INTEGER NOT NULL, confirmed_at INTEGER);
CREATE TABLE IF NOT EXISTS legacy_sessions (
  id INTEGER PRIMARY KEY AUTOINCREMENT, player_id INTEGER NOT NULL, duration INTEGER NOT NULL,
  rewarded_watched INTEGER NOT NULL, interstitial_watched INTEGER NOT NULL,
  banner_watched INTEGER NOT NULL, received_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS payments (
  id INTEGER PRIMARY KEY AUTOINCREMENT, player_id INTEGER NOT NULL,
  is_subscription INTEGER NOT NULL, receipt TEXT NOT NULL, price TEXT, currency TEXT,
  user_initiated INTEGER NOT NULL, received_at INTEGER NOT NULL);
-- Not unique: stores written before receipts were kept once may hold repeats.
CREATE INDEX IF NOT EXISTS payments_by_receipt ON payments (receipt);
CREATE TABLE IF NOT EXISTS push_tokens (
  id INTEGER PRIMARY KEY AUTOINCREMENT, player_id INTEGER NOT NULL, push_token TEXT NOT NULL,
  received_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS ab_tests (
  id INTEGER PRIMARY KEY AUTOINCREMENT, player_id INTEGER NOT NULL, ab_test_id INTEGER NOT NULL,
  ab_test_group INTEGER NOT NULL, received_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS advertiser_ids (
  id INTEGER PRIMARY KEY AUTOINCREMENT, player_id INTEGER NOT NULL, advertiser_id TEXT NOT NULL,
  source TEXT NOT NULL, received_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS performance (
  id INTEGER PRIMARY KEY AUTOINCREMENT, device_model TEXT NOT NULL, device_os TEXT NOT NULL,
  quality_setting INTEGER NOT NULL, initial_fps INTEGER NOT NULL, final_fps INTEGER NOT NULL,
  received_at INTEGER NOT NULL);
)sql";

// Wall-clock milliseconds since the Unix epoch. The system clock can be set back, so the
// timestamps need not rise from row to row; the report orders by id instead.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

GmStore::GmStore(const std::filesystem::path& file) {
    // FULLMUTEX serialises single SQLite calls on this connection. It does not join several calls
    // into one step; _mutex does that.
    if (sqlite3_open_v2(file.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and the error text belongs
        // to it. The text is therefore copied before the close; a null handle means there was no
        // memory for one.
        std::string message = _db ? sqlite3_errmsg(_db) : "out of memory";
        sqlite3_close(_db);
        _db = nullptr;
        throw std::runtime_error("gm-dev-server store: cannot open " + file.string() + ": " + message);
    }
    // --report may read while a server writes.
    sqlite3_busy_timeout(_db, 5000);
    // A constructor that throws never gets its destructor run, so the connection has to be closed
    // here before the error goes on.
    try {
        // With a write-ahead log, readers keep seeing the last committed state while another
        // connection writes. The mode is stored in the database file.
        Execute("PRAGMA journal_mode=WAL");
        // Unlike the journal mode, this setting belongs to the connection and must be made at
        // every open. Under WAL, NORMAL syncs less often: a power cut may lose the last commits
        // but does not corrupt the file.
        Execute("PRAGMA synchronous=NORMAL");
        Execute(Schema);
    } catch (...) {
        sqlite3_close(_db);
        _db = nullptr;
        throw;
    }
}

// Statements are locals of the methods that use them, so none is left open on the connection by
// the time the store is destroyed.
GmStore::~GmStore() { sqlite3_close(_db); }

// Runs SQL that has no parameters and returns no rows; several statements may stand in one string,
// as in Schema. It takes no lock itself: Report calls it while holding _mutex, which is not
// recursive, so locking here would deadlock.
void GmStore::Execute(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // The text is allocated by SQLite and must go back through sqlite3_free, so it is copied
        // first.
        std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error("gm-dev-server store: " + message);
    }
}

// Finds the player by device id or inserts a bare row, then runs one shared UPDATE for both cases.
// Lookup and insert sit under one lock and one transaction, so two handshakes of a new device
// through this store cannot both take the insert path.
PlayerAssignment GmStore::RegisterPlayer(const PlayerHandshake& handshake, int32_t defaultAbTestId) {
    std::lock_guard lock(_mutex);
    Transaction transaction(_db);
    const int64_t now = NowMs();
    PlayerAssignment assignment;

    Statement find(_db, "SELECT player_id, ab_test_id, ab_test_group FROM players WHERE device_id = ?");
    find.Bind(1, handshake.deviceId);
    if (find.Step()) {
        assignment.playerId = find.Int(0);
        // The test and its group count only as a pair; if either is NULL, both stay unset in the
        // answer.
        if (!find.IsNull(1) && !find.IsNull(2)) {
            assignment.abTestId = static_cast<int32_t>(find.Int(1));
            assignment.abTestGroup = static_cast<int32_t>(find.Int(2));
        }
    } else {
        // Fills just the columns the table requires. The UPDATE below sets the device fields and
        // raises handshakes from its default 0 to 1, so a new player leaves with a count of 1.
        Statement insert(_db, "INSERT INTO players (device_id, created_at, last_seen_at) VALUES (?, ?, ?)");
        insert.Bind(1, handshake.deviceId).Bind(2, now).Bind(3, now);
        insert.Step();
        // The row id is kept per connection and changes with the next insert, so it is read at
        // once, with the lock still held.
        assignment.playerId = sqlite3_last_insert_rowid(_db);
        assignment.isNew = true;
        // Only new players are assigned. A player created while the default was 0 stays without a
        // test when a later start sets one, until SetAbTest gives one.
        if (defaultAbTestId != 0) {
            assignment.abTestId = defaultAbTestId;
            // Ids count up, so new players alternate between the groups: player 7 gets group 1,
            // player 8 gets group 0.
            assignment.abTestGroup = static_cast<int32_t>(assignment.playerId % 2);
            Statement assign(_db, "UPDATE players SET ab_test_id = ?, ab_test_group = ? WHERE player_id = ?");
            assign.Bind(1, *assignment.abTestId).Bind(2, *assignment.abTestGroup).Bind(3, assignment.playerId);
            assign.Step();
        }
    }

    // Overwrites the device fields with the latest handshake; earlier values are not kept.
    // created_at is left alone.
    Statement update(_db,
                     "UPDATE players SET platform = ?, environment = ?, user_age = ?, language = ?, "
                     "device_model = ?, device_os = ?, client_version = ?, "
                     "handshakes = handshakes + 1, last_seen_at = ? WHERE player_id = ?");
    update.Bind(1, handshake.platform)
        .Bind(2, handshake.environment)
        .Bind(3, handshake.userAge)
        .Bind(4, handshake.language)
        .Bind(5, handshake.deviceModel)
        .Bind(6, handshake.deviceOs)
        .Bind(7, handshake.clientVersion)
        .Bind(8, now)
        .Bind(9, assignment.playerId);
    update.Step();

    // Adds a row for every handshake that carries an id, even an unchanged one, so the table is a
    // history and not a current value.
    if (handshake.advertiserId) {
        Statement advertiser(_db,
                             "INSERT INTO advertiser_ids (player_id, advertiser_id, source, received_at) "
                             "VALUES (?, ?, 'initialize', ?)");
        advertiser.Bind(1, assignment.playerId).Bind(2, *handshake.advertiserId).Bind(3, now);
        advertiser.Step();
    }
    transaction.Commit();
    return assignment;
}

bool GmStore::HasPlayer(int64_t playerId) {
    std::lock_guard lock(_mutex);
    Statement find(_db, "SELECT 1 FROM players WHERE player_id = ?");
    find.Bind(1, playerId);
    return find.Step();
}

// Stores a batch and hands back the answer to send. With a request id, the id and its answer are
// saved in the same transaction as the records, so a failure cannot leave an id remembered without
// its records. Without one, every call stores its records again. An empty batch still counts as
// stored, and its id is remembered.
ProgressBatchResult GmStore::AddProgress(int64_t playerId, const std::vector<ProgressRecord>& records,
                                         const std::optional<std::string>& requestId, const std::string& answer) {
    std::lock_guard lock(_mutex);
    Transaction transaction(_db);
    const int64_t now = NowMs();
    if (requestId) {
        // The id is looked up together with the player, so two players may use the same request id
        // without clashing.
        Statement find(_db, "SELECT answer FROM progress_requests WHERE player_id = ? AND request_id = ?");
        find.Bind(1, playerId).Bind(2, *requestId);
        // Nothing has been written at this point, so returning without Commit loses nothing. The
        // caller gets the saved answer, not the one it passed in.
        if (find.Step()) return {false, find.Text(0)};
        Statement remember(_db,
                           "INSERT INTO progress_requests (player_id, request_id, answer, received_at) "
                           "VALUES (?, ?, ?, ?)");
        remember.Bind(1, playerId).Bind(2, *requestId).Bind(3, answer).Bind(4, now);
        remember.Step();
    }
    Statement insert(_db,
                     "INSERT INTO progress (player_id, step_name, step_count, step_duration, status, "
                     "received_at) VALUES (?, ?, ?, ?, ?, ?)");
    for (const auto& record : records) {
        insert.Bind(1, playerId)
            .Bind(2, record.stepName)
            .Bind(3, record.stepCount)
            .Bind(4, record.stepDuration)
            .Bind(5, record.status)
            .Bind(6, now);
        insert.Step();
        // SQLite refuses new bindings on a statement that has been stepped and not reset, so the
        // reset must come before the next record.
        insert.Reset();
    }
    transaction.Commit();
    return {true, answer};
}

// Lets the primary key on entry_key sort new from repeated. The key is unique across the whole
// store, so one already held for another player counts as a duplicate too, and the first row stays
// unchanged.
SessionEntriesResult GmStore::AddSessionEntries(int64_t playerId, const std::vector<SessionEntry>& entries) {
    std::lock_guard lock(_mutex);
    Transaction transaction(_db);
    const int64_t now = NowMs();
    SessionEntriesResult result;
    Statement insert(_db,
                     "INSERT OR IGNORE INTO session_entries (entry_key, player_id, duration, "
                     "impression_data, received_at) VALUES (?, ?, ?, ?, ?)");
    for (const auto& entry : entries) {
        insert.Bind(1, entry.key).Bind(2, playerId).Bind(3, entry.duration).Bind(4, entry.impressionData).Bind(5, now);
        // An ignored insert raises no error but changes 0 rows, a stored one changes 1. The count
        // below must be read before any other write on this connection. Keys a, b, a in one call
        // give stored a, b and duplicates a.
        insert.Step();
        insert.Reset();
        (sqlite3_changes(_db) > 0 ? result.stored : result.duplicates).push_back(entry.key);
    }
    transaction.Commit();
    return result;
}

// Puts each key into exactly one of three lists and stamps those found unconfirmed. Keys are
// looked up without a player, as they are unique in the store. A new key listed twice comes back
// once as confirmed and once as already confirmed, because the second lookup sees the first update
// inside the same transaction.
SessionConfirmResult GmStore::ConfirmSessionKeys(const std::vector<std::string>& keys) {
    std::lock_guard lock(_mutex);
    Transaction transaction(_db);
    const int64_t now = NowMs();
    SessionConfirmResult result;
    Statement find(_db, "SELECT confirmed_at FROM session_entries WHERE entry_key = ?");
    Statement confirm(_db, "UPDATE session_entries SET confirmed_at = ? WHERE entry_key = ?");
    for (const auto& key : keys) {
        find.Bind(1, key);
        if (!find.Step()) {
            result.unknown.push_back(key);
        } else if (!find.IsNull(0)) {
            result.alreadyConfirmed.push_back(key);
        } else {
            confirm.Bind(1, now).Bind(2, key);
            confirm.Step();
            confirm.Reset();
            result.confirmed.push_back(key);
        }
        // Reached on all three branches, so the lookup is ready to be bound to the next key.
        find.Reset();
    }
    transaction.Commit();
    return result;
}

// A single insert, which SQLite commits by itself. These reports carry no key, so a resend is
// stored as another row.
void GmStore::AddLegacySession(int64_t playerId, const LegacySession& session) {
    std::lock_guard lock(_mutex);
    Statement insert(_db,
                     "INSERT INTO legacy_sessions (player_id, duration, rewarded_watched, "
                     "interstitial_watched, banner_watched, received_at) VALUES (?, ?, ?, ?, ?, ?)");
    insert.Bind(1, playerId)
        .Bind(2, session.duration)
        .Bind(3, session.rewardedWatched)
        .Bind(4, session.interstitialWatched)
        .Bind(5, session.bannerWatched)
        .Bind(6, NowMs());
    insert.Step();
}

// Looks the receipt up before inserting, because the index on it does not enforce uniqueness. Lock
// and transaction hold the check and the insert together.
PaymentResult GmStore::AddPayment(int64_t playerId, const PaymentRecord& payment) {
    std::lock_guard lock(_mutex);
    Transaction transaction(_db);
    // Where a store holds the same receipt several times, the lowest id is the first record and
    // the one to answer with.
    Statement find(_db, "SELECT id, player_id FROM payments WHERE receipt = ? ORDER BY id LIMIT 1");
    find.Bind(1, payment.receipt);
    // The third value is the player who holds the receipt, who may not be the caller. If payment 5
    // was stored for player 3 and player 4 sends the same receipt, the result is payment 5, not
    // new, player 3.
    if (find.Step()) return {find.Int(0), false, find.Int(1)};
    Statement insert(_db,
                     "INSERT INTO payments (player_id, is_subscription, receipt, price, currency, "
                     "user_initiated, received_at) VALUES (?, ?, ?, ?, ?, ?, ?)");
    insert.Bind(1, playerId)
        .Bind(2, payment.isSubscription ? 1 : 0)
        .Bind(3, payment.receipt)
        .Bind(4, payment.price)
        .Bind(5, payment.currency)
        .Bind(6, payment.userInitiated ? 1 : 0)
        .Bind(7, NowMs());
    insert.Step();
    // Read before the lock is released, since another insert on this connection would replace it.
    const int64_t paymentId = sqlite3_last_insert_rowid(_db);
    transaction.Commit();
    return {paymentId, true, playerId};
}

void GmStore::AddPushToken(int64_t playerId, const std::string& pushToken) {
    std::lock_guard lock(_mutex);
    Statement insert(_db, "INSERT INTO push_tokens (player_id, push_token, received_at) VALUES (?, ?, ?)");
    insert.Bind(1, playerId).Bind(2, pushToken).Bind(3, NowMs());
    insert.Step();
}

// Writes twice: a history row in ab_tests and the current pair in players. One transaction keeps
// the newest history row and the current pair in step.
void GmStore::SetAbTest(int64_t playerId, int32_t abTestId, int32_t abTestGroup) {
    std::lock_guard lock(_mutex);
    Transaction transaction(_db);
    Statement insert(_db,
                     "INSERT INTO ab_tests (player_id, ab_test_id, ab_test_group, received_at) "
                     "VALUES (?, ?, ?, ?)");
    insert.Bind(1, playerId).Bind(2, abTestId).Bind(3, abTestGroup).Bind(4, NowMs());
    insert.Step();
    // The latest assignment is what later handshakes of this player answer with.
    Statement assign(_db, "UPDATE players SET ab_test_id = ?, ab_test_group = ? WHERE player_id = ?");
    assign.Bind(1, abTestId).Bind(2, abTestGroup).Bind(3, playerId);
    assign.Step();
    transaction.Commit();
}

// Appends to the same history that RegisterPlayer writes to with the source 'initialize'; source
// tells the rows apart.
void GmStore::AddAdvertiserId(int64_t playerId, const std::string& advertiserId, const std::string& source) {
    std::lock_guard lock(_mutex);
    Statement insert(_db,
                     "INSERT INTO advertiser_ids (player_id, advertiser_id, source, received_at) "
                     "VALUES (?, ?, ?, ?)");
    insert.Bind(1, playerId).Bind(2, advertiserId).Bind(3, source).Bind(4, NowMs());
    insert.Step();
}

void GmStore::AddPerformance(const PerformanceReport& report) {
    std::lock_guard lock(_mutex);
    Statement insert(_db,
                     "INSERT INTO performance (device_model, device_os, quality_setting, initial_fps, "
                     "final_fps, received_at) VALUES (?, ?, ?, ?, ?, ?)");
    insert.Bind(1, report.deviceModel)
        .Bind(2, report.deviceOs)
        .Bind(3, report.qualitySetting)
        .Bind(4, report.initialFps)
        .Bind(5, report.finalFps)
        .Bind(6, NowMs());
    insert.Step();
}

// Walks the players in id order and runs the per-player queries for each one. It holds _mutex
// throughout, so other calls on this store wait until the report is built.
nlohmann::ordered_json GmStore::Report() {
    using Json = nlohmann::ordered_json;
    std::lock_guard lock(_mutex);
    // One read transaction, so the report is one consistent snapshot.
    Execute("BEGIN");
    // Ends the read transaction on every way out, including an exception. It is declared after the
    // lock and before the statements; locals are destroyed in reverse, so the statements go first
    // and COMMIT still runs under the lock. A destructor should not throw, so its result is
    // ignored.
    struct EndRead {
        GmStore* store;
        ~EndRead() { sqlite3_exec(store->_db, "COMMIT", nullptr, nullptr, nullptr); }
    } endRead{this};

    Json players = Json::array();
    Statement playerRows(_db,
                         "SELECT player_id, device_id, platform, environment, user_age, language, "
                         "device_model, device_os, client_version, ab_test_id, ab_test_group, "
                         "handshakes FROM players ORDER BY player_id");
    // The per-player statements are prepared once and then bound and reset for each player.
    Statement progressRows(_db,
                           "SELECT step_name, step_count, step_duration, status FROM progress "
                           "WHERE player_id = ? ORDER BY id");
    // COUNT(confirmed_at) skips NULLs and so counts confirmed entries only. SUM over no rows is
    // NULL, which COALESCE turns into 0. Two entries of 30 and 45 with one confirmed give 2, 75
    // and 1.
    Statement sessionTotals(_db,
                            "SELECT COUNT(*), COALESCE(SUM(duration), 0), COUNT(confirmed_at) "
                            "FROM session_entries WHERE player_id = ?");
    Statement legacyTotals(_db,
                           "SELECT COUNT(*), COALESCE(SUM(duration), 0) FROM legacy_sessions "
                           "WHERE player_id = ?");
    Statement paymentRows(_db,
                          "SELECT id, is_subscription, receipt, price, currency, user_initiated "
                          "FROM payments WHERE player_id = ? ORDER BY id");
    Statement pushRows(_db, "SELECT push_token FROM push_tokens WHERE player_id = ? ORDER BY id");
    Statement abRows(_db, "SELECT ab_test_id, ab_test_group FROM ab_tests WHERE player_id = ? ORDER BY id");
    Statement advertiserRows(_db,
                             "SELECT advertiser_id, source FROM advertiser_ids WHERE player_id = ? "
                             "ORDER BY id");

    while (playerRows.Step()) {
        const int64_t playerId = playerRows.Int(0);
        Json player;
        player["playerId"] = playerId;
        player["deviceId"] = playerRows.Text(1);
        player["platform"] = playerRows.Int(2);
        player["environment"] = playerRows.Int(3);
        player["userAge"] = playerRows.Int(4);
        player["lang"] = playerRows.Text(5);
        player["deviceModel"] = playerRows.Text(6);
        player["deviceOs"] = playerRows.Text(7);
        player["clientVersion"] = playerRows.Text(8);
        player["handshakes"] = playerRows.Int(11);
        if (!playerRows.IsNull(9) && !playerRows.IsNull(10)) {
            // A list whose items are all pairs starting with a string becomes a JSON object, not
            // an array of arrays. The other brace lists here rely on the same rule.
            player["abTest"] = {{"abTestId", playerRows.Int(9)}, {"abTestGroup", playerRows.Int(10)}};
        } else {
            // The key stays in the report as null, so readers can count on it being there.
            player["abTest"] = nullptr;
        }

        Json records = Json::array();
        progressRows.Bind(1, playerId);
        while (progressRows.Step()) {
            records.push_back({{"stepName", progressRows.Text(0)},
                               {"stepCount", progressRows.Int(1)},
                               {"stepDuration", progressRows.Int(2)},
                               {"status", progressRows.Int(3)}});
        }
        progressRows.Reset();
        // Items in a brace list are evaluated left to right, so the size is read before records is
        // moved away. Keep count ahead of records.
        player["progress"] = {{"count", records.size()}, {"records", std::move(records)}};

        sessionTotals.Bind(1, playerId);
        // A total without GROUP BY yields one row even when nothing matches, so the result of Step
        // needs no check: a player without sessions reports zeros.
        sessionTotals.Step();
        legacyTotals.Bind(1, playerId);
        legacyTotals.Step();
        player["sessions"] = {{"entries", sessionTotals.Int(0)},
                              {"seconds", sessionTotals.Int(1)},
                              {"confirmed", sessionTotals.Int(2)},
                              {"legacyReports", legacyTotals.Int(0)},
                              {"legacySeconds", legacyTotals.Int(1)}};
        sessionTotals.Reset();
        legacyTotals.Reset();

        Json payments = Json::array();
        paymentRows.Bind(1, playerId);
        while (paymentRows.Step()) {
            // The two flags are stored as 0 or 1 and turned back into booleans here; price and
            // currency may be NULL in the table.
            payments.push_back({{"paymentId", paymentRows.Int(0)},
                                {"isSubscription", paymentRows.Int(1) != 0},
                                {"receipt", paymentRows.Text(2)},
                                {"price", paymentRows.OptionalText(3)},
                                {"currency", paymentRows.OptionalText(4)},
                                {"userInitiated", paymentRows.Int(5) != 0}});
        }
        paymentRows.Reset();
        player["payments"] = std::move(payments);

        Json pushTokens = Json::array();
        pushRows.Bind(1, playerId);
        while (pushRows.Step()) pushTokens.push_back(pushRows.Text(0));
        pushRows.Reset();
        player["pushTokens"] = std::move(pushTokens);

        // The history of SetAbTest calls. The pair RegisterPlayer assigns on creation is not
        // written there, so this list can be empty while abTest is set.
        Json abTests = Json::array();
        abRows.Bind(1, playerId);
        while (abRows.Step()) {
            abTests.push_back({{"abTestId", abRows.Int(0)}, {"abTestGroup", abRows.Int(1)}});
        }
        abRows.Reset();
        player["abTests"] = std::move(abTests);

        Json advertiserIds = Json::array();
        advertiserRows.Bind(1, playerId);
        while (advertiserRows.Step()) {
            advertiserIds.push_back({{"advertiserId", advertiserRows.Text(0)}, {"source", advertiserRows.Text(1)}});
        }
        advertiserRows.Reset();
        player["advertiserIds"] = std::move(advertiserIds);

        players.push_back(std::move(player));
    }

    // These rows have no player column, so they are read once, after the player loop, into a list
    // of their own.
    Json performance = Json::array();
    Statement performanceRows(_db,
                              "SELECT device_model, device_os, quality_setting, initial_fps, "
                              "final_fps FROM performance ORDER BY id");
    while (performanceRows.Step()) {
        performance.push_back({{"deviceModel", performanceRows.Text(0)},
                               {"deviceOs", performanceRows.Text(1)},
                               {"qualitySetting", performanceRows.Int(2)},
                               {"initialFps", performanceRows.Int(3)},
                               {"finalFps", performanceRows.Int(4)}});
    }
    // ordered_json keeps keys in insertion order, so players comes before performance in the
    // output.
    return Json{{"players", std::move(players)}, {"performance", std::move(performance)}};
}

}  // namespace gmdev
