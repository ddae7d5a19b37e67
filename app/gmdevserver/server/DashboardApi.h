#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

struct sqlite3;

namespace gmdev {

class RecentRequests;

// The JSON the dashboard reads ("/dashboard/api/<resource>"), worked out from the store through
// a read-only connection of its own, so it never waits on the server's writes.
class DashboardApi {
public:
    using Json = nlohmann::ordered_json;

    // A new session starts when a player's reports are further apart than this; the game
    // reports every 30 s while it is played.
    static constexpr int64_t SessionGapSeconds = 90;

    // server describes the running server (base URL, fault switches, handed-out settings).
    DashboardApi(const std::filesystem::path& storeFile, const RecentRequests& requests, std::function<Json()> server);
    ~DashboardApi();
    DashboardApi(const DashboardApi&) = delete;
    DashboardApi& operator=(const DashboardApi&) = delete;

    // The resource under "/dashboard/api/": "totals", "funnel", "sessions", "groups", "players",
    // "players/<id>", "requests" or "server"; none when there is no such resource.
    std::optional<Json> Get(const std::string& resource);

    Json Totals();
    // Per level: players who reached it, attempts, losses and the loss rate.
    Json Funnel();
    // Play sessions and a histogram of their lengths.
    Json Sessions();
    // A/B groups of the players and the quality settings reported.
    Json Groups();
    Json Players();
    std::optional<Json> Player(int64_t playerId);
    Json Requests();

private:
    struct Session {
        int64_t playerId;
        int64_t startSeconds;
        int64_t seconds;
        int reports;
    };
    std::vector<Session> AllSessions();

    sqlite3* _db = nullptr;
    std::mutex _mutex;
    const RecentRequests& _requests;
    std::function<Json()> _server;
};

}  // namespace gmdev
