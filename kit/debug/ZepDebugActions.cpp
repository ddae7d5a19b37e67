/*
 * Static actions behind the debug panel: they read and edit values held by the backend client,
 * send test events to analytics, and wipe stored data. The A/B test update is the longest path:
 * once the backend confirms it, the preferences are deleted, _wipePending is raised and a quit is
 * requested. CompletePendingWipe has to be called after the quit callbacks and relies on that flag
 * to delete the preferences once more.
 */
#include "kit/debug/ZepDebugActions.h"

#include "kit/analytics/ZepAnalyticsController.h"
#include "kit/backend/ZepGm.h"
#include "kit/backend/ZepGmReporting.h"
#include "platform/app/Application.h"
#include "platform/prefs/Prefs.h"

namespace ZephyrUtils {

ZephyrLog::ZepLog& ZepDebugActions::Log() {
    static ZephyrLog::ZepLog log("ZepDebugActions", ZephyrLog::DebugLevels::Debug);
    return log;
}

std::string ZepDebugActions::PlayerIdText() {
    const int64_t id = ZephyrGM::ZepGm::PlayerId;
    return id == 0 ? NotInitializedText : std::to_string(id);
}

std::string ZepDebugActions::ConnectedServerText() {
    return std::string("GM") + " : " + ZephyrGM::ZepGm::ZepGmTrackerUrl();
}

int32_t ZepDebugActions::AbTestId() {
    const ZephyrGM::ZepGmConfig* config = ZephyrGM::ZepGm::Config();
    return config ? config->AbTestId : 0;
}

// Changes the client's configuration object in memory; nothing is sent to the backend until
// UpdateAbTest is called with its own values.
void ZepDebugActions::SetAbTestId(int32_t value) {
    if (ZephyrGM::ZepGmConfig* config = ZephyrGM::ZepGm::Config())
        config->AbTestId = value;
    else
        Log().Warning("The backend client has no configuration yet; AbTestId is not changed.");
}

int32_t ZepDebugActions::AbTestGroup() {
    const ZephyrGM::ZepGmConfig* config = ZephyrGM::ZepGm::Config();
    return config ? config->AbTestGroup : 0;
}

void ZepDebugActions::SetAbTestGroup(int32_t value) {
    if (ZephyrGM::ZepGmConfig* config = ZephyrGM::ZepGm::Config())
        config->AbTestGroup = value;
    else
        Log().Warning("The backend client has no configuration yet; AbTestGroup is not changed.");
}

void ZepDebugActions::UpdateAbTest(int32_t abTestId, int32_t abTestGroup) {
    if (!ZephyrGM::ZepGm::Reporting) {
        Log().Error("The backend reporting service does not exist yet; the A/B test is not updated.");
        return;
    }
    // The wipe sits in the callback because it ends the run: done before the reply, the program
    // could quit with the assignment unconfirmed.
    ZephyrGM::ZepGm::Reporting->UpdateAbTestAttributes(abTestId, abTestGroup, [](bool success) {
        if (success) ClearPreferencesAndQuit();
    });
}

void ZepDebugActions::SendStringAndIntParameter() {
    ZephyrAnalytics::AnalyticsParameters parameters;
    parameters.Set("TestKey1", "TestValue1");
    parameters.Set("TestKey2", 33);
    ZephyrAnalytics::ZepAnalyticsController::Report("Test Event 1", std::nullopt, parameters);
}

void ZepDebugActions::SendOnlyStringParameter() {
    ZephyrAnalytics::AnalyticsParameters parameters;
    parameters.Set("TestKey1", "TestValue1");
    parameters.Set("TestKey2", "TestValue2");
    ZephyrAnalytics::ZepAnalyticsController::Report("Test Event 2", std::nullopt, parameters);
}

void ZepDebugActions::ClearPreferencesAndQuit() {
    platform::Prefs::DeleteAll();
    // Raised before the quit request, so the flag is already set if quit callbacks run inside
    // Quit.
    _wipePending = true;
    platform::Application::Quit();
}

void ZepDebugActions::CompletePendingWipe() {
    // The flag is not lowered here, so a second call deletes again; only Reset clears it.
    if (!_wipePending) return;
    platform::Prefs::DeleteAll();
}

}  // namespace ZephyrUtils
