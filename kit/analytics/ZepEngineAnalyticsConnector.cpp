/*
 * Forwards a report to the engine's analytics SDK as soon as it arrives, with no queue, while the
 * base class handles the subscription and the shared log.
 */
#include "kit/analytics/ZepEngineAnalyticsConnector.h"

#include "platform/analyticssdk/EngineAnalyticsSdk.h"

namespace ZephyrAnalytics {

std::string ZepEngineAnalyticsConnector::ConnectorName() const { return platform::EngineAnalyticsSdk::DisplayName; }

void ZepEngineAnalyticsConnector::InitializeConnector() { ZepAnalyticsConnectorBase::InitializeConnector(); }

void ZepEngineAnalyticsConnector::Report(const std::string& eventName, std::optional<float> valueToSum,
                                         const OptionalParameters& parameters) {
    // The base call just writes a log line. The value to sum goes no further, since the SDK call
    // below gets the name and parameters alone.
    ZepAnalyticsConnectorBase::Report(eventName, valueToSum, parameters);
    Log().Debug(ConnectorName() + " sending New Custom Event: " + eventName);
    platform::EngineAnalyticsSdk::CustomEvent(
        eventName, parameters ? ToSdkParameters(*parameters) : platform::AnalyticsParameters{});
}

}  // namespace ZephyrAnalytics
