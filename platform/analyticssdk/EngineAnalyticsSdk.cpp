/*
 * Builds one JSON object from an event name and its parameters, appends it to the engine outbox
 * and returns that append's result unchanged.
 */
#include "platform/analyticssdk/EngineAnalyticsSdk.h"

#include <nlohmann/json.hpp>

namespace platform {

bool EngineAnalyticsSdk::CustomEvent(const std::string& eventName, const AnalyticsParameters& parameters) {
    nlohmann::ordered_json line;
    line["sdk"] = "EngineAnalytics";
    line["event"] = eventName;
    line["parameters"] = AnalyticsOutbox::ToJson(parameters);
    return AnalyticsOutbox::Append(AnalyticsOutbox::EngineAnalyticsFile, line);
}

}  // namespace platform
