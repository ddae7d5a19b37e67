/*
 * Passes named events on to the analytics connectors through one static event, so callers need no
 * router instance. OnCreate builds the connectors, links the navigation layer's reports to the
 * same event and then raises the initialization event, on which the connectors subscribe to
 * reports. A report raised before a connector has initialized does not reach it. The one-time
 * level report rests on a flag in the preferences, so it holds across runs.
 */
#include "kit/analytics/ZepAnalyticsController.h"

#include "kit/analytics/ZepEngineAnalyticsConnector.h"
#include "kit/analytics/ZepGameAnalyticsConnector.h"
#include "kit/backend/ZepGm.h"
#include "kit/navigation/NavigationAnalytics.h"
#include "platform/core/ProcessState.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/GameObject.h"

namespace ZephyrAnalytics {

namespace {
// Visits the variant so that whichever type it holds is wrapped as a JSON value under the same
// key.
AnalyticsParameters FromNavigation(const ZephyrNavigation::NavigationAnalytics::Parameters& parameters) {
    AnalyticsParameters out;
    for (const auto& [key, value] : parameters)
        std::visit([&out, &key](const auto& v) { out.Set(key, ZephyrUtils::JsonValue(v)); }, value);
    return out;
}
}  // namespace

ZepAnalyticsController::ZepAnalyticsController() = default;

ZepAnalyticsController::~ZepAnalyticsController() = default;

platform::Event<const std::string&, std::optional<float>, const OptionalParameters&>&
ZepAnalyticsController::ReportSent() {
    static platform::StaticEvent<const std::string&, std::optional<float>, const OptionalParameters&> event;
    return event;
}

platform::Event<>& ZepAnalyticsController::AnalyticsControllerInitialized() {
    static platform::StaticEvent<> event;
    return event;
}

void ZepAnalyticsController::Report(const std::string& eventName, std::optional<float> valueToSum,
                                    const OptionalParameters& parameters) {
    ReportSent().Raise(eventName, valueToSum, parameters);
}

// A missing flag reads as 0 and so counts as not reported.
bool ZepAnalyticsController::IsFirstLevelCompletedReported() {
    return platform::Prefs::GetInt(FirstLevelCompletedKey, 0) == 1;
}

void ZepAnalyticsController::ReportFirstLevelCompleted() {
    if (IsFirstLevelCompletedReported()) return;
    // The flag goes first: a report the services lose is not repeated.
    platform::Prefs::SetInt(FirstLevelCompletedKey, 1);
    Report(FirstLevelCompletedEvent);
}

// The router keeps ownership: the pointer is valid until OnDestroyed clears the map, and null for
// a tool without a connector.
ZepAnalyticsConnectorBase* ZepAnalyticsController::Connector(SupportedAnalyticsTools tool) const {
    auto it = _connectors.find(tool);
    return it == _connectors.end() ? nullptr : it->second.get();
}

void ZepAnalyticsController::OnCreate() {
    gameObject().SetSurvivesSceneLoad(true);
    // The connectors subscribe to the initialization event in their constructors, so they must
    // exist before Initialize raises it.
    _connectors.emplace(SupportedAnalyticsTools::EngineAnalytics, std::make_unique<ZepEngineAnalyticsConnector>());
    _connectors.emplace(SupportedAnalyticsTools::GameAnalytics, std::make_unique<ZepGameAnalyticsConnector>());
    // The common screens report through the navigation layer's channel; route it here.
    _navigationReports = ZephyrNavigation::NavigationAnalytics::Report().Subscribe(
        [](const std::string& eventName, const ZephyrNavigation::NavigationAnalytics::Parameters& parameters) {
            Report(eventName, std::nullopt, FromNavigation(parameters));
        });
    Initialize();
}

void ZepAnalyticsController::Initialize() {
    _log.Debug("Initializing the controller.");
    // The key's presence alone counts, not its value. Setting the current flag here keeps
    // ReportFirstLevelCompleted from reporting a level finished under the old key.
    if (platform::Prefs::HasKey(LegacyFirstLevelCompletedKey)) {
        _log.Debug("Replacing facebook level completed key.");
        platform::Prefs::SetInt(FirstLevelCompletedKey, 1);
    }
    // This handler is registered before the GameAnalytics connector registers its own during the
    // raise below, so "FirstOpen" can come before that SDK has started; the connector then queues
    // it.
    _firstOpen = ZephyrGM::ZepGm::DoAfterInitialized([] {
        const ZephyrGM::ZepGmConfig* config = ZephyrGM::ZepGm::Config();
        if (config && config->IsFirstSession()) Report(FirstOpenEvent);
    });
    AnalyticsControllerInitialized().Raise();
}

// The sources of reports are disconnected before the connectors they feed are destroyed.
void ZepAnalyticsController::OnDestroyed() {
    _firstOpen.Disconnect();
    _navigationReports.Disconnect();
    _connectors.clear();
}

}  // namespace ZephyrAnalytics
