/*
 * Keeps one session's user id and event counter in static fields and writes them as JSON lines.
 * SetCustomId comes first, Initialize then records the user and freezes the id, and NewDesignEvent
 * stamps later events with that same id until Reset clears the session.
 */
#include "platform/analyticssdk/GameAnalyticsSdk.h"

#include <nlohmann/json.hpp>

#include "platform/analyticssdk/AnalyticsOutbox.h"
#include "platform/core/Log.h"

namespace platform {

void GameAnalyticsSdk::SetCustomId(const std::string& userId) {
    if (_initialized) {
        Log::Warning("GameAnalytics: the custom user id must be set before initialization; ignored");
        return;
    }
    _customId = userId;
}

void GameAnalyticsSdk::Initialize() {
    if (_initialized) {
        Log::Warning("GameAnalytics: already initialized");
        return;
    }
    _initialized = true;
    nlohmann::ordered_json line;
    line["sdk"] = "GameAnalytics";
    line["category"] = "user";
    line["userId"] = _customId;
    AnalyticsOutbox::Append(AnalyticsOutbox::GameAnalyticsFile, line);
}

bool GameAnalyticsSdk::NewDesignEvent(const std::string& eventId) {
    if (!_initialized) {
        Log::Warning("GameAnalytics: could not add design event \"" + eventId + "\": the SDK is not initialized");
        return false;
    }
    nlohmann::ordered_json line;
    line["sdk"] = "GameAnalytics";
    line["category"] = "design";
    line["eventId"] = eventId;
    line["userId"] = _customId;
    // Incremented before use, so the first event after a reset carries 1; a number is spent even
    // when the append fails.
    line["sequence"] = ++_sequence;
    return AnalyticsOutbox::Append(AnalyticsOutbox::GameAnalyticsFile, line);
}

void GameAnalyticsSdk::Reset() {
    _initialized = false;
    _customId.clear();
    _sequence = 0;
}

}  // namespace platform
