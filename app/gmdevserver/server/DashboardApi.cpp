/*
 * Turns the store's tables into the JSON documents of the dashboard. Get() maps a resource name to
 * a method; the methods that query the database first take the mutex, then open a read
 * transaction, and only then prepare statements, so one shared connection serves them one at a
 * time. Play sessions are not stored as such: AllSessions() joins single reports into sessions on
 * each call, and the totals, the session list and the player list all build on it. The recent
 * requests and the server description come from outside the database and need neither lock nor
 * transaction.
 */
#include "app/gmdevserver/server/DashboardApi.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <set>
#include <stdexcept>
#include <utility>

#include "app/gmdevserver/server/RecentRequests.h"
#include "app/gmdevserver/server/SqliteStatement.h"

namespace gmdev {

namespace {

using Json = DashboardApi::Json;

// This caps the session list as well as the request lists.
constexpr size_t ShownRequests = 100;
constexpr int ShownPlayers = 500;

// A session entry's key is "<playerId>_<seconds>", the time the game reported it.
constexpr const char* ReportsSql = R"sql(
SELECT player_id, CAST(substr(entry_key, instr(entry_key, '_') + 1) AS INTEGER) AS at, duration
  FROM session_entries
UNION ALL
SELECT player_id, received_at / 1000 AS at, duration FROM legacy_sessions
ORDER BY player_id, at)sql";

// The level of a step named "L" and digits ("L007" is 7); none for any other step.
std::optional<int64_t> LevelOf(const std::string& stepName) {
    // The whole rest of the name must be a number of at least 1, so "L", "L0", "L-3", "L7b" and a
    // number too large for 64 bits all give none.
    if (stepName.size() < 2 || stepName[0] != 'L') return std::nullopt;
    int64_t level = 0;
    const char* end = stepName.data() + stepName.size();
    const auto [stop, error] = std::from_chars(stepName.data() + 1, end, level);
    if (error != std::errc() || stop != end || level < 1) return std::nullopt;
    return level;
}

// One read transaction: every answer is one consistent snapshot of the store.
class ReadScope {
public:
    // A plain BEGIN is deferred: the snapshot is fixed by the first SELECT, not here. Transactions
    // do not nest in SQLite, so the caller must hold the mutex and open only one scope at a time.
    explicit ReadScope(sqlite3* db) : _db(db) { sqlite3_exec(_db, "BEGIN", nullptr, nullptr, nullptr); }
    // Running in the destructor, this ends the transaction on early returns and exceptions too.
    // Statements declared after the scope are destroyed before it, so they are gone when COMMIT
    // runs.
    ~ReadScope() { sqlite3_exec(_db, "COMMIT", nullptr, nullptr, nullptr); }
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;

private:
    sqlite3* _db;
};

// Meant for aggregates without GROUP BY, which give exactly one row even on an empty table; that
// is why the result of Step() is not looked at.
int64_t Count(sqlite3* db, const char* sql) {
    Statement statement(db, sql);
    statement.Step();
    return statement.Int(0);
}

// Keeps "no value" apart from a real 0, which a plain Int() would blur.
Json NullableInt(const Statement& row, int column) {
    return row.IsNull(column) ? Json(nullptr) : Json(row.Int(column));
}

// The bound is exclusive; the lower end of a bucket is the bound of the entry before it.
struct Bucket {
    const char* label;
    int64_t belowSeconds;
};

// The entries must stay in ascending order, since Sessions() takes the first bound above the
// length. The last one catches everything longer.
constexpr std::array<Bucket, 7> SessionBuckets{{
    {"< 30 s", 30},
    {"30-60 s", 60},
    {"1-2 min", 120},
    {"2-5 min", 300},
    {"5-10 min", 600},
    {"10-30 min", 1800},
    {">= 30 min", INT64_MAX},
}};

}  // namespace

DashboardApi::DashboardApi(const std::filesystem::path& storeFile, const RecentRequests& requests,
                           std::function<Json()> server)
    : _requests(requests), _server(std::move(server)) {
    // Without the CREATE flag a missing store file is an error, not a new empty database, so the
    // store must exist before this object is built.
    if (sqlite3_open_v2(storeFile.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        const std::string message = _db ? sqlite3_errmsg(_db) : "out of memory";
        // SQLite usually hands out a handle even when opening fails, and it has to be closed. The
        // destructor does not run for an object whose constructor throws, so it is done here,
        // after the message was copied from the handle.
        sqlite3_close(_db);
        throw std::runtime_error("gm-dev-server dashboard: cannot open " + storeFile.string() + ": " + message);
    }
    // A query that meets a lock retries for up to 5 seconds before it fails as busy.
    sqlite3_busy_timeout(_db, 5000);
    sqlite3_exec(_db, "PRAGMA query_only = 1", nullptr, nullptr, nullptr);
}

DashboardApi::~DashboardApi() { sqlite3_close(_db); }

// No lock is taken here, because the methods called lock a mutex that is not recursive; holding it
// already would deadlock.
std::optional<Json> DashboardApi::Get(const std::string& resource) {
    if (resource == "totals") return Totals();
    if (resource == "funnel") return Funnel();
    if (resource == "sessions") return Sessions();
    if (resource == "groups") return Groups();
    if (resource == "players") return Players();
    if (resource == "requests") return Requests();
    if (resource == "server") return _server();
    const std::string prefix = "players/";
    if (resource.compare(0, prefix.size(), prefix) == 0) {
        int64_t playerId = 0;
        const char* begin = resource.data() + prefix.size();
        const char* end = resource.data() + resource.size();
        // The id must fill the rest of the name: "players/12" asks for player 12, while
        // "players/", "players/12x" and a number that overflows give none. An id that parses but
        // is not in the store also ends as none, through Player().
        const auto [stop, error] = std::from_chars(begin, end, playerId);
        if (begin == end || error != std::errc() || stop != end) return std::nullopt;
        return Player(playerId);
    }
    return std::nullopt;
}

// The caller must hold the mutex and an open ReadScope. The grouping works in one pass because the
// query orders the reports by player and then by time.
std::vector<DashboardApi::Session> DashboardApi::AllSessions() {
    std::vector<Session> sessions;
    Statement reports(_db, ReportsSql);
    int64_t lastAt = 0;
    while (reports.Step()) {
        const int64_t playerId = reports.Int(0);
        const int64_t at = reports.Int(1);
        // Reports of 30 s at 1000, 1030 and 1200 make two sessions: 1030 is 30 s after 1000 and
        // joins it, 1200 is 170 s after 1030, above the gap of 90, and opens a new one. The player
        // is compared first, so the lastAt of the previous player does not matter.
        const bool continues =
            !sessions.empty() && sessions.back().playerId == playerId && at - lastAt <= SessionGapSeconds;
        // The report's time is taken as the end of the play it covers, so one at 1000 with 30 s
        // starts its session at 970. The sums begin at 0 because the lines below add this first
        // report too.
        if (!continues) sessions.push_back({playerId, at - reports.Int(2), 0, 0});
        sessions.back().seconds += reports.Int(2);
        ++sessions.back().reports;
        lastAt = at;
    }
    return sessions;
}

Json DashboardApi::Totals() {
    std::lock_guard lock(_mutex);
    ReadScope read(_db);
    Json totals;
    totals["players"] = Count(_db, "SELECT COUNT(*) FROM players");
    // SUM over an empty table is NULL, which COALESCE turns into 0.
    totals["handshakes"] = Count(_db, "SELECT COALESCE(SUM(handshakes), 0) FROM players");
    const std::vector<Session> sessions = AllSessions();
    int64_t seconds = 0;
    for (const Session& session : sessions) seconds += session.seconds;
    totals["sessions"] = sessions.size();
    totals["playSeconds"] = seconds;
    totals["progressRecords"] = Count(_db, "SELECT COUNT(*) FROM progress");
    totals["payments"] = Count(_db, "SELECT COUNT(*) FROM payments");
    Json byCurrency = Json::array();
    // Prices are stored as text and cast to numbers for the sum, with a missing price counted as
    // 0. Payments without a currency are grouped under the empty name.
    Statement currencies(_db,
                         "SELECT COALESCE(currency, ''), COUNT(*), SUM(CAST(COALESCE(price, '0') AS REAL)) "
                         "FROM payments GROUP BY 1 ORDER BY 1");
    while (currencies.Step()) {
        byCurrency.push_back(
            {{"currency", currencies.Text(0)}, {"payments", currencies.Int(1)}, {"total", currencies.Real(2)}});
    }
    totals["paymentsByCurrency"] = std::move(byCurrency);
    totals["performanceReports"] = Count(_db, "SELECT COUNT(*) FROM performance");
    return totals;
}

Json DashboardApi::Funnel() {
    std::lock_guard lock(_mutex);
    ReadScope read(_db);
    struct Level {
        std::set<int64_t> players;
        int64_t attempts = 0;
        int64_t losses = 0;
        int64_t seconds = 0;
    };
    // "L1" and "L001" are one level.
    std::map<int64_t, Level> levels;
    // SQL sums per step name and player, and the loop then merges the names that mean the same
    // level. Status 0 counts as a loss; the funnel treats any other status as a win.
    Statement steps(_db,
                    "SELECT step_name, player_id, SUM(step_count), "
                    "SUM(CASE WHEN status = 0 THEN step_count ELSE 0 END), SUM(step_duration) "
                    "FROM progress GROUP BY step_name, player_id");
    while (steps.Step()) {
        const std::optional<int64_t> level = LevelOf(steps.Text(0));
        if (!level) continue;
        Level& row = levels[*level];
        // A set is used so that a player with records under both "L1" and "L001" counts once for
        // the level.
        row.players.insert(steps.Int(1));
        row.attempts += steps.Int(2);
        row.losses += steps.Int(3);
        row.seconds += steps.Int(4);
    }
    Json funnel = Json::array();
    // The map yields the levels in ascending order; a level nobody has a record for is left out,
    // not shown as 0.
    for (const auto& [level, row] : levels) {
        // The minimum of 1 avoids dividing by zero, and the double keeps the fractions. With 4
        // attempts, 1 loss and 100 s the row shows 3 wins, a loss rate of 0.25 and 25 s per
        // attempt.
        const double attempts = static_cast<double>(std::max<int64_t>(row.attempts, 1));
        funnel.push_back({{"level", level},
                          {"players", row.players.size()},
                          {"attempts", row.attempts},
                          {"wins", row.attempts - row.losses},
                          {"losses", row.losses},
                          {"lossRate", row.losses / attempts},
                          {"seconds", row.seconds},
                          {"secondsPerAttempt", row.seconds / attempts}});
    }
    return funnel;
}

Json DashboardApi::Sessions() {
    std::lock_guard lock(_mutex);
    ReadScope read(_db);
    const std::vector<Session> sessions = AllSessions();
    Json histogram = Json::array();
    std::array<int64_t, SessionBuckets.size()> counts{};
    for (const Session& session : sessions) {
        for (size_t i = 0; i < SessionBuckets.size(); ++i) {
            // The first bound above the length wins, so 29 s falls under "< 30 s" and exactly 30 s
            // under "30-60 s". The break keeps a session from being counted again in the later
            // buckets.
            if (session.seconds < SessionBuckets[i].belowSeconds) {
                ++counts[i];
                break;
            }
        }
    }
    for (size_t i = 0; i < SessionBuckets.size(); ++i) {
        histogram.push_back({{"label", SessionBuckets[i].label}, {"sessions", counts[i]}});
    }
    Json list = Json::array();
    for (auto session = sessions.rbegin(); session != sessions.rend() && list.size() < ShownRequests; ++session) {
        list.push_back({{"playerId", session->playerId},
                        {"start", session->startSeconds},
                        {"seconds", session->seconds},
                        {"reports", session->reports}});
    }
    // The count and the histogram cover all sessions, while the list is capped.
    return {{"count", sessions.size()},
            {"gapSeconds", SessionGapSeconds},
            {"histogram", std::move(histogram)},
            {"latest", std::move(list)}};
}

Json DashboardApi::Groups() {
    std::lock_guard lock(_mutex);
    ReadScope read(_db);
    Json abGroups = Json::array();
    // GROUP BY puts NULLs into one group, so players without a test appear together as a row with
    // null values.
    Statement groups(_db,
                     "SELECT ab_test_id, ab_test_group, COUNT(*) FROM players "
                     "GROUP BY ab_test_id, ab_test_group ORDER BY ab_test_id, ab_test_group");
    while (groups.Step()) {
        abGroups.push_back({{"abTestId", NullableInt(groups, 0)},
                            {"abTestGroup", NullableInt(groups, 1)},
                            {"players", groups.Int(2)}});
    }
    Json quality = Json::array();
    Statement levels(_db,
                     "SELECT quality_setting, COUNT(*), AVG(initial_fps), AVG(final_fps) FROM performance "
                     "GROUP BY quality_setting ORDER BY quality_setting");
    while (levels.Step()) {
        quality.push_back({{"qualitySetting", levels.Int(0)},
                           {"reports", levels.Int(1)},
                           {"averageInitialFps", levels.Real(2)},
                           {"averageFinalFps", levels.Real(3)}});
    }
    Json devices = Json::array();
    // Ordering by descending id picks the 50 reports inserted last, so this list may not add up to
    // the averages above, which cover the whole table.
    Statement models(_db,
                     "SELECT device_model, device_os, quality_setting, initial_fps, final_fps FROM performance "
                     "ORDER BY id DESC LIMIT 50");
    while (models.Step()) {
        devices.push_back({{"deviceModel", models.Text(0)},
                           {"deviceOs", models.Text(1)},
                           {"qualitySetting", models.Int(2)},
                           {"initialFps", models.Int(3)},
                           {"finalFps", models.Int(4)}});
    }
    return {{"abGroups", std::move(abGroups)},
            {"abTestUpdates", Count(_db, "SELECT COUNT(*) FROM ab_tests")},
            {"quality", std::move(quality)},
            {"performance", std::move(devices)}};
}

Json DashboardApi::Players() {
    std::lock_guard lock(_mutex);
    ReadScope read(_db);
    // Built once before the player loop, so the session reports are not read again for each
    // player.
    std::map<int64_t, std::pair<int64_t, int64_t>> playTime;  // seconds, sessions
    for (const Session& session : AllSessions()) {
        // The first access creates the entry with both numbers at 0.
        auto& [seconds, count] = playTime[session.playerId];
        seconds += session.seconds;
        ++count;
    }
    Statement rows(_db,
                   "SELECT player_id, device_id, device_model, device_os, platform, client_version, language, "
                   "ab_test_id, ab_test_group, handshakes, created_at, last_seen_at FROM players "
                   "ORDER BY last_seen_at DESC, player_id DESC LIMIT ?");
    rows.Bind(1, int64_t{ShownPlayers});
    // Prepared once and bound again for each player in the loop, which saves compiling the query
    // up to 500 times.
    Statement steps(_db, "SELECT step_name, status FROM progress WHERE player_id = ?");
    Json players = Json::array();
    while (rows.Step()) {
        const int64_t playerId = rows.Int(0);
        int64_t reached = 0;
        int64_t won = 0;
        steps.Bind(1, playerId);
        while (steps.Step()) {
            const std::optional<int64_t> level = LevelOf(steps.Text(0));
            if (!level) continue;
            // Any record of a level counts as reaching it, but only status 1 as winning it. A
            // player with "L3" won and "L4" lost gets highestLevel 4 and highestLevelWon 3;
            // without level steps both stay 0.
            reached = std::max(reached, *level);
            if (steps.Int(1) == 1) won = std::max(won, *level);
        }
        // SQLite refuses to bind a statement that was stepped and not reset, so without this the
        // next player's id would not take effect.
        steps.Reset();
        // A player without any report has no entry in the map and is shown with 0 seconds and 0
        // sessions.
        const auto time = playTime.find(playerId);
        players.push_back({{"playerId", playerId},
                           {"deviceId", rows.Text(1)},
                           {"deviceModel", rows.Text(2)},
                           {"deviceOs", rows.Text(3)},
                           {"platform", rows.Int(4)},
                           {"clientVersion", rows.Text(5)},
                           {"lang", rows.Text(6)},
                           {"abTestId", NullableInt(rows, 7)},
                           {"abTestGroup", NullableInt(rows, 8)},
                           {"handshakes", rows.Int(9)},
                           {"createdAt", rows.Int(10)},
                           {"lastSeenAt", rows.Int(11)},
                           {"highestLevel", reached},
                           {"highestLevelWon", won},
                           {"playSeconds", time == playTime.end() ? 0 : time->second.first},
                           {"sessions", time == playTime.end() ? 0 : time->second.second}});
    }
    return players;
}

std::optional<Json> DashboardApi::Player(int64_t playerId) {
    std::lock_guard lock(_mutex);
    ReadScope read(_db);
    Statement row(_db,
                  "SELECT device_id, device_model, device_os, platform, environment, user_age, language, "
                  "client_version, ab_test_id, ab_test_group, handshakes, created_at, last_seen_at "
                  "FROM players WHERE player_id = ?");
    row.Bind(1, playerId);
    // An unknown id gives none, which the dashboard answers with 404, while a known player without
    // records gets empty lists.
    if (!row.Step()) return std::nullopt;
    Json player{{"playerId", playerId},
                {"deviceId", row.Text(0)},
                {"deviceModel", row.Text(1)},
                {"deviceOs", row.Text(2)},
                {"platform", row.Int(3)},
                {"environment", row.Int(4)},
                {"userAge", row.Int(5)},
                {"lang", row.Text(6)},
                {"clientVersion", row.Text(7)},
                {"abTestId", NullableInt(row, 8)},
                {"abTestGroup", NullableInt(row, 9)},
                {"handshakes", row.Int(10)},
                {"createdAt", row.Int(11)},
                {"lastSeenAt", row.Int(12)}};

    // Runs one query whose single parameter is the player id and turns each row into JSON with the
    // given function. The list starts as an explicit array, so that no rows give [] and not null.
    const auto rowsOf = [&](const char* sql, const auto& toJson) {
        Statement statement(_db, sql);
        statement.Bind(1, playerId);
        Json list = Json::array();
        while (statement.Step()) list.push_back(toJson(statement));
        return list;
    };
    player["progress"] = rowsOf(
        "SELECT step_name, step_count, step_duration, status, received_at FROM progress WHERE player_id = ? "
        "ORDER BY id",
        [](const Statement& s) {
            return Json{{"stepName", s.Text(0)},
                        {"stepCount", s.Int(1)},
                        {"stepDuration", s.Int(2)},
                        {"status", s.Int(3)},
                        {"receivedAt", s.Int(4)}};
        });
    // An entry whose confirmed_at is NULL is passed on with null, so it cannot be mistaken for one
    // confirmed at time 0.
    player["sessionEntries"] = rowsOf(
        "SELECT entry_key, duration, impression_data, received_at, confirmed_at FROM session_entries "
        "WHERE player_id = ? ORDER BY received_at, entry_key",
        [](const Statement& s) {
            return Json{{"key", s.Text(0)},
                        {"duration", s.Int(1)},
                        {"impressionData", s.Text(2)},
                        {"receivedAt", s.Int(3)},
                        {"confirmedAt", NullableInt(s, 4)}};
        });
    player["legacySessions"] = rowsOf(
        "SELECT duration, rewarded_watched, interstitial_watched, banner_watched, received_at "
        "FROM legacy_sessions WHERE player_id = ? ORDER BY id",
        [](const Statement& s) {
            return Json{{"duration", s.Int(0)},
                        {"rewardedWatched", s.Int(1)},
                        {"interstitialWatched", s.Int(2)},
                        {"bannerWatched", s.Int(3)},
                        {"receivedAt", s.Int(4)}};
        });
    // The integer flags become JSON booleans here, unlike the plain numbers in the other lists.
    player["payments"] = rowsOf(
        "SELECT id, is_subscription, receipt, price, currency, user_initiated, received_at FROM payments "
        "WHERE player_id = ? ORDER BY id",
        [](const Statement& s) {
            return Json{{"paymentId", s.Int(0)},         {"isSubscription", s.Int(1) != 0},
                        {"receipt", s.Text(2)},          {"price", s.OptionalText(3)},
                        {"currency", s.OptionalText(4)}, {"userInitiated", s.Int(5) != 0},
                        {"receivedAt", s.Int(6)}};
        });
    player["abTests"] =
        rowsOf("SELECT ab_test_id, ab_test_group, received_at FROM ab_tests WHERE player_id = ? ORDER BY id",
               [](const Statement& s) {
                   return Json{{"abTestId", s.Int(0)}, {"abTestGroup", s.Int(1)}, {"receivedAt", s.Int(2)}};
               });
    player["advertiserIds"] =
        rowsOf("SELECT advertiser_id, source, received_at FROM advertiser_ids WHERE player_id = ? ORDER BY id",
               [](const Statement& s) {
                   return Json{{"advertiserId", s.Text(0)}, {"source", s.Text(1)}, {"receivedAt", s.Int(2)}};
               });
    player["pushTokens"] = rowsOf("SELECT push_token, received_at FROM push_tokens WHERE player_id = ? ORDER BY id",
                                  [](const Statement& s) {
                                      return Json{{"pushToken", s.Text(0)}, {"receivedAt", s.Int(1)}};
                                  });
    // These come from the request log object and not from the database, so they lie outside the
    // snapshot and may be newer than the lists above.
    player["requests"] = _requests.LastJson(ShownRequests, playerId);
    return player;
}

// Neither the mutex nor a transaction is needed, as the database is not touched; a slow query
// elsewhere does not hold this answer up on the lock.
Json DashboardApi::Requests() { return {{"server", _server()}, {"requests", _requests.LastJson(ShownRequests)}}; }

}  // namespace gmdev
