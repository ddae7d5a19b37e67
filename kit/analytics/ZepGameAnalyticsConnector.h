#pragma once

#include <vector>

#include "kit/analytics/ZepAnalyticsConnectorBase.h"
#include "platform/core/Event.h"

namespace ZephyrAnalytics {

// Sends reports to GameAnalytics as design events. The SDK starts, and reports go out, only
// after the backend handshake: what is reported before it waits, in reporting order, and goes
// out right after the SDK has started (a report raised by another handler of the handshake,
// such as "FirstOpen", would otherwise reach the SDK before it starts and be dropped).
class ZepGameAnalyticsConnector : public ZepAnalyticsConnectorBase {
public:
    // Segments a design event carries after its name.
    static constexpr size_t MaxHierarchyParameters = 4;

    ~ZepGameAnalyticsConnector() override;

    std::string ConnectorName() const override { return "Game Analytics"; }
    void InitializeConnector() override;
    void Report(const std::string& eventName, std::optional<float> valueToSum,
                const OptionalParameters& parameters) override;

    // "name:key_value:..." with the first four entries; the bare name without a dictionary or
    // with an empty one (the latter is logged as a likely mistake).
    static std::string MapDictionaryToHierarchyString(const std::string& eventName,
                                                      const OptionalParameters& parameters);

    bool IsSdkStarted() const { return _sdkStarted; }
    size_t WaitingCount() const { return _waiting.size(); }

private:
    struct Waiting {
        std::string eventName;
        OptionalParameters parameters;
    };
    void StartSdk();
    void Send(const std::string& eventName, const OptionalParameters& parameters);

    platform::ScopedConnection _initialized;
    bool _sdkStarted = false;
    std::vector<Waiting> _waiting;
};

}  // namespace ZephyrAnalytics
