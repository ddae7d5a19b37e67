#pragma once

#include "kit/analytics/ZepAnalyticsConnectorBase.h"

namespace ZephyrAnalytics {

// Sends every report at once to the engine's analytics service as a custom event with the
// parameter dictionary (an absent dictionary as an empty one).
class ZepEngineAnalyticsConnector : public ZepAnalyticsConnectorBase {
public:
    std::string ConnectorName() const override;
    void InitializeConnector() override;
    void Report(const std::string& eventName, std::optional<float> valueToSum,
                const OptionalParameters& parameters) override;
};

}  // namespace ZephyrAnalytics
