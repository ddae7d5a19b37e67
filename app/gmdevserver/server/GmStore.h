#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct sqlite3;

namespace gmdev {

// What a handshake tells about the device.
struct PlayerHandshake {
    std::string deviceId;
    int32_t platform = 0;
    int32_t environment = 0;
    int32_t userAge = 0;
    std::string language;
    std::string deviceModel;
    std::string deviceOs;
    std::string clientVersion;
    std::optional<std::string> advertiserId;
};

struct PlayerAssignment {
    int64_t playerId = 0;
    bool isNew = false;
    // Both set or both none.
    std::optional<int32_t> abTestId;
    std::optional<int32_t> abTestGroup;
};

struct ProgressRecord {
    std::string stepName;
    int32_t stepCount = 0;
    int32_t stepDuration = 0;
    int32_t status = 0;
};

// What storing a progress batch did. A batch with a request id is stored once; a repeat of that id
// stores nothing and gets the first answer again.
struct ProgressBatchResult {
    bool stored = false;
    std::string answer;
};

struct SessionEntry {
    std::string key;
    int32_t duration = 0;
    std::string impressionData;
};

struct SessionEntriesResult {
    std::vector<std::string> stored;
    // Keys already held (a resend after a lost answer): dropped.
    std::vector<std::string> duplicates;
};

struct SessionConfirmResult {
    std::vector<std::string> confirmed;
    std::vector<std::string> alreadyConfirmed;
    std::vector<std::string> unknown;
};

struct LegacySession {
    int32_t duration = 0;
    int32_t rewardedWatched = 0;
    int32_t interstitialWatched = 0;
    int32_t bannerWatched = 0;
};

struct PaymentRecord {
    bool isSubscription = false;
    std::string receipt;
    std::optional<std::string> price;
    std::optional<std::string> currency;
    bool userInitiated = false;
};

// A payment is stored once per receipt; a repeat keeps the first record.
struct PaymentResult {
    int64_t paymentId = 0;
    bool isNew = false;
    // The player the receipt was first stored for.
    int64_t playerId = 0;
};

struct PerformanceReport {
    std::string deviceModel;
    std::string deviceOs;
    int32_t qualitySetting = 0;
    int32_t initialFps = 0;
    int32_t finalFps = 0;
};

// The server's SQLite store ("gm-dev.sqlite" in the data folder). Every call is one transaction
// and safe from any thread; every value goes in through bound parameters.
class GmStore {
public:
    static constexpr const char* FileName = "gm-dev.sqlite";

    // Opens (creating when missing) the store; throws std::runtime_error on failure.
    explicit GmStore(const std::filesystem::path& file);
    ~GmStore();
    GmStore(const GmStore&) = delete;
    GmStore& operator=(const GmStore&) = delete;

    // The same device id keeps its player id; a new one gets a fresh id and, when
    // defaultAbTestId is not 0, the A/B test defaultAbTestId with group id % 2.
    PlayerAssignment RegisterPlayer(const PlayerHandshake& handshake, int32_t defaultAbTestId);
    bool HasPlayer(int64_t playerId);

    // answer is what the request is answered with, kept for repeats of requestId.
    ProgressBatchResult AddProgress(int64_t playerId, const std::vector<ProgressRecord>& records,
                                    const std::optional<std::string>& requestId, const std::string& answer);
    SessionEntriesResult AddSessionEntries(int64_t playerId, const std::vector<SessionEntry>& entries);
    SessionConfirmResult ConfirmSessionKeys(const std::vector<std::string>& keys);
    void AddLegacySession(int64_t playerId, const LegacySession& session);
    PaymentResult AddPayment(int64_t playerId, const PaymentRecord& payment);
    void AddPushToken(int64_t playerId, const std::string& pushToken);
    void SetAbTest(int64_t playerId, int32_t abTestId, int32_t abTestGroup);
    void AddAdvertiserId(int64_t playerId, const std::string& advertiserId, const std::string& source);
    void AddPerformance(const PerformanceReport& report);

    // Everything held, per player, plus the performance reports (which carry no player). Texts
    // that are not valid UTF-8 (stored before requests were checked) are repaired, never refused.
    nlohmann::ordered_json Report();

private:
    void Execute(const char* sql);

    sqlite3* _db = nullptr;
    std::mutex _mutex;
};

}  // namespace gmdev
