/*
 * Turns reports into GameAnalytics design events and holds them back until the SDK runs.
 * InitializeConnector starts listening at once but leaves the SDK start to a callback after the
 * backend handshake, because the SDK's custom id is the player id. Until then Report fills a
 * queue, which StartSdk empties through Send, the same path later reports take directly.
 */
#include "kit/analytics/ZepGameAnalyticsConnector.h"

#include "kit/backend/ZepGm.h"
#include "platform/analyticssdk/GameAnalyticsSdk.h"

namespace ZephyrAnalytics {

ZepGameAnalyticsConnector::~ZepGameAnalyticsConnector() = default;

void ZepGameAnalyticsConnector::InitializeConnector() {
    // Tested before the base call, which sets the listening flag. Without it a second
    // initialization would register StartSdk again.
    if (IsListening()) return;
    ZepAnalyticsConnectorBase::InitializeConnector();
    Log().Debug("Waiting for Game Master to initialize.");
    // The callback may run late, so it checks the life token before it uses the captured pointer.
    _initialized = ZephyrGM::ZepGm::DoAfterInitialized([this, life = LifeToken()] {
        if (!life.expired()) StartSdk();
    });
}

void ZepGameAnalyticsConnector::StartSdk() {
    Log().Debug("Game Master initialized. Initializing the SDK.");
    // GameAnalytics takes a custom id only before it is initialized, so this must come first.
    platform::GameAnalyticsSdk::SetCustomId(std::to_string(ZephyrGM::ZepGm::PlayerId));
    Log().Debug("Starting  to initialize the SDK");
    Log().Debug("Initializing the GameAnalytics SDK");
    if (!platform::GameAnalyticsSdk::IsInitialized()) platform::GameAnalyticsSdk::Initialize();
    // The flag is set before the queue is emptied, so a report raised during the loop is sent
    // directly and does not change the list being walked.
    _sdkStarted = true;
    std::vector<Waiting> waiting = std::move(_waiting);
    _waiting.clear();
    for (const Waiting& w : waiting) Send(w.eventName, w.parameters);
}

void ZepGameAnalyticsConnector::Report(const std::string& eventName, std::optional<float> valueToSum,
                                       const OptionalParameters& parameters) {
    ZepAnalyticsConnectorBase::Report(eventName, valueToSum, parameters);
    if (_sdkStarted)
        Send(eventName, parameters);
    else
        _waiting.push_back({eventName, parameters});
}

void ZepGameAnalyticsConnector::Send(const std::string& eventName, const OptionalParameters& parameters) {
    const std::string eventId = MapDictionaryToHierarchyString(eventName, parameters);
    Log().Debug("Game Analytics sending New Design Event");
    platform::GameAnalyticsSdk::NewDesignEvent(eventId);
}

// With the name "LevelEnd" and entries whose texts are level "3" and result "win", this gives
// "LevelEnd:level_3:result_win".
std::string ZepGameAnalyticsConnector::MapDictionaryToHierarchyString(const std::string& eventName,
                                                                      const OptionalParameters& parameters) {
    std::string id = eventName;
    if (!parameters) return id;
    if (parameters->Empty()) {
        Log().Warning("You have tried to send an event with empty parameters dictionary in " + eventName +
                      " event. You either forgot to add keys in that dictionary, or unnecessarily added that parameter "
                      "variable.");
        return id;
    }
    size_t taken = 0;
    for (const auto& [key, value] : *parameters) {
        // The count is compared before it is raised: four entries pass with 0 to 3, and the fifth
        // meets 4 and ends the loop.
        if (taken++ == MaxHierarchyParameters) break;
        id += ":" + key + "_" + ValueText(value);
    }
    return id;
}

}  // namespace ZephyrAnalytics
