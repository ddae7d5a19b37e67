#include "kit/analytics/ZepAnalyticsConnectorBase.h"

#include "kit/analytics/ZepAnalyticsController.h"

namespace ZephyrAnalytics {

ZepAnalyticsConnectorBase::ZepAnalyticsConnectorBase() {
    // Virtual dispatch happens at the raise, when the connector is fully built.
    _controllerInitialized =
        ZepAnalyticsController::AnalyticsControllerInitialized().Subscribe([this] { InitializeConnector(); });
}

ZepAnalyticsConnectorBase::~ZepAnalyticsConnectorBase() = default;

ZephyrLog::ZepLog& ZepAnalyticsConnectorBase::Log() {
    static ZephyrLog::ZepLog log("ZepAnalyticsConnectorBase", ZephyrLog::DebugLevels::Debug);
    return log;
}

void ZepAnalyticsConnectorBase::InitializeConnector() {
    // A second router raising its own initialization must not double the subscription.
    if (_listening) return;
    Log().Debug("Connector for " + ConnectorName() + " initializing.");
    _reportSent = ZepAnalyticsController::ReportSent().Subscribe(
        [this](const std::string& eventName, std::optional<float> valueToSum, const OptionalParameters& parameters) {
            Report(eventName, valueToSum, parameters);
        });
    _listening = true;
    Log().Debug(ConnectorName() + " Connector listening...");
}

void ZepAnalyticsConnectorBase::Report(const std::string& eventName, std::optional<float>, const OptionalParameters&) {
    Log().Debug("Trying to send custom event report with " + ConnectorName());
}

}  // namespace ZephyrAnalytics
