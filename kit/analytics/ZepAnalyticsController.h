#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "kit/analytics/AnalyticsParameters.h"
#include "kit/analytics/SupportedAnalyticsTools.h"
#include "kit/runtime/ZepLog.h"
#include "platform/core/Event.h"
#include "platform/scene/Component.h"

namespace ZephyrAnalytics {

class ZepAnalyticsConnectorBase;

// The analytics router: game code reports a named event once and every connector forwards it
// to its service. Also reports "FirstOpen" (first run, after the handshake) and
// "FirstLevelCompleted" (once per installation).
class ZepAnalyticsController : public platform::Component {
public:
    static constexpr const char* FirstLevelCompletedKey = "gmFirstLevelCompleted";
    // Written by earlier versions of the game; only read.
    static constexpr const char* LegacyFirstLevelCompletedKey = "facebookFirstLevelCompleted";
    static constexpr const char* FirstOpenEvent = "FirstOpen";
    static constexpr const char* FirstLevelCompletedEvent = "FirstLevelCompleted";

    ZepAnalyticsController();
    ~ZepAnalyticsController() override;

    // (eventName, valueToSum, parameters): every connector listens.
    static platform::Event<const std::string&, std::optional<float>, const OptionalParameters&>& ReportSent();
    // Raised once a router has initialized; connectors initialize on it.
    static platform::Event<>& AnalyticsControllerInitialized();

    static void Report(const std::string& eventName, std::optional<float> valueToSum = std::nullopt,
                       const OptionalParameters& parameters = std::nullopt);
    // Reports "FirstLevelCompleted" unless the flag says it was reported (or carried over).
    static void ReportFirstLevelCompleted();
    // The flag reads as set only when it holds 1.
    static bool IsFirstLevelCompletedReported();

    const std::map<SupportedAnalyticsTools, std::unique_ptr<ZepAnalyticsConnectorBase>>& Connectors() const {
        return _connectors;
    }
    ZepAnalyticsConnectorBase* Connector(SupportedAnalyticsTools tool) const;

    void OnCreate() override;
    void OnDestroyed() override;
    std::string TypeName() const override { return "ZepAnalyticsController"; }

    ZephyrLog::ZepLog _log{"ZepAnalyticsController", ZephyrLog::DebugLevels::Debug};

private:
    void Initialize();

    std::map<SupportedAnalyticsTools, std::unique_ptr<ZepAnalyticsConnectorBase>> _connectors;
    platform::ScopedConnection _firstOpen;
    platform::ScopedConnection _navigationReports;
};

}  // namespace ZephyrAnalytics
