#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "kit/analytics/ZepAnalyticsController.h"
#include "kit/analytics/ZepFacebookController.h"
#include "platform/analyticssdk/AnalyticsOutbox.h"
#include "platform/analyticssdk/FacebookSdk.h"
#include "platform/analyticssdk/GameAnalyticsSdk.h"
#include "tests/kit/backend/BackendFixture.h"

namespace analyticstest {

using backendtest::BackendTest;

// The backend fixture (fresh engine, store and backend state per test, kit logs captured); the
// SDK layers' outboxes live in the test's data folder.
class AnalyticsTest : public BackendTest {
protected:
    // The SDK layers as a new run finds them.
    static void ResetSdks() {
        platform::AnalyticsOutbox::Reset();
        platform::GameAnalyticsSdk::Reset();
        platform::FacebookSdk::Reset();
        ZephyrFacebook::ZepFacebookController::Reset();
    }

    static std::vector<nlohmann::ordered_json> Outbox(const char* file) {
        return platform::AnalyticsOutbox::ReadAll(file);
    }
    // The engine outbox's events by name.
    static std::vector<std::string> EngineEvents() {
        std::vector<std::string> names;
        for (auto& line : Outbox(platform::AnalyticsOutbox::EngineAnalyticsFile)) names.push_back(line["event"]);
        return names;
    }
    // The GameAnalytics outbox's design event identifiers.
    static std::vector<std::string> DesignEvents() {
        std::vector<std::string> ids;
        for (auto& line : Outbox(platform::AnalyticsOutbox::GameAnalyticsFile))
            if (line["category"] == "design") ids.push_back(line["eventId"]);
        return ids;
    }

    ZephyrAnalytics::ZepAnalyticsController& CreateRouter() {
        return platform::GameObject::Create("ZepAnalyticsController")
            .AddComponent<ZephyrAnalytics::ZepAnalyticsController>();
    }
};

}  // namespace analyticstest
