#pragma once

#include <memory>
#include <optional>
#include <string>

#include "kit/analytics/AnalyticsParameters.h"
#include "kit/runtime/ZepLog.h"
#include "platform/core/Event.h"

namespace ZephyrAnalytics {

// One analytics service behind the router. Construction subscribes InitializeConnector to the
// router's AnalyticsControllerInitialized; initializing subscribes Report to ReportSent.
class ZepAnalyticsConnectorBase {
public:
    ZepAnalyticsConnectorBase();
    virtual ~ZepAnalyticsConnectorBase();
    ZepAnalyticsConnectorBase(const ZepAnalyticsConnectorBase&) = delete;
    ZepAnalyticsConnectorBase& operator=(const ZepAnalyticsConnectorBase&) = delete;

    virtual std::string ConnectorName() const = 0;
    // Starts listening to reports (once per connector).
    virtual void InitializeConnector();
    virtual void Report(const std::string& eventName, std::optional<float> valueToSum,
                        const OptionalParameters& parameters);

    bool IsListening() const { return _listening; }

    // Shared by every connector.
    static ZephyrLog::ZepLog& Log();

protected:
    // Expires with the connector: deferred work checks it before touching the connector.
    std::weak_ptr<void> LifeToken() const { return _life; }

private:
    platform::ScopedConnection _controllerInitialized;
    platform::ScopedConnection _reportSent;
    bool _listening = false;
    std::shared_ptr<int> _life = std::make_shared<int>(0);
};

}  // namespace ZephyrAnalytics
