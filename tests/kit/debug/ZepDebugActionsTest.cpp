/*
 * Checks the debug actions against the shared dev server: the texts they show, the A/B values they
 * edit, the A/B update they send and the analytics events they write. The update decides what
 * happens to the device's data. A failure leaves the store alone, while a confirmation wipes it
 * and asks the program to quit. Quit callbacks can write to the store again, so the wipe has a
 * second step that must come after them.
 */
#include <gmock/gmock.h>

#include "kit/analytics/ZepAnalyticsController.h"
#include "kit/backend/BackendStartup.h"
#include "kit/debug/ZepDebugActions.h"
#include "platform/analyticssdk/AnalyticsOutbox.h"
#include "platform/analyticssdk/GameAnalyticsSdk.h"
#include "tests/kit/backend/BackendFixture.h"

namespace debugtest {
namespace {

using backendtest::SharedDevServer;
using ZephyrGM::ZepGm;
using ZephyrUtils::ZepDebugActions;

class ZepDebugActionsTest : public backendtest::BackendTest {
protected:
    void TearDown() override {
        // Faults live in the server that the tests share, so they are cleared here even when a
        // test stopped at a failed assertion. Otherwise the next test would meet them.
        SharedDevServer::Get().Server().SetFaults({});
        BackendTest::TearDown();
    }
    void StartOnline() {
        UseDevServer();
        ZephyrGM::CreateBackendController();
        // Waits for the handshake only, which is enough for the player id and the configuration.
        // The controller's own gate is not checked.
        ASSERT_TRUE(RunUntil([] { return ZepGm::IsInitialized(); }));
    }
    // The A/B requests the server has seen, as (abTestId, abTestGroup) texts.
    std::vector<std::pair<std::string, std::string>> AbTestRequests() const {
        // Requests are not filtered by player, so earlier tests may have left some in the list.
        // Callers compare against a count taken before, or look at the last one.
        std::vector<std::pair<std::string, std::string>> out;
        for (auto& line : SharedDevServer::Get().Requests("/tracker/updatePlayerAbTestAttributes")) {
            // Declared inside the loop so that a request without one of the fields gives an empty
            // text, not the value of the request before it.
            std::string id, group;
            for (auto& field : line["fields"]) {
                if (field[0] == "abTestId") id = field[1];
                if (field[0] == "abTestGroup") group = field[1];
            }
            out.emplace_back(id, group);
        }
        return out;
    }
};

TEST_F(ZepDebugActionsTest, PlayerIdReadsNotInitializedUntilTheHandshakeGivesOne) {
    EXPECT_EQ(ZepDebugActions::PlayerIdText(), "Not Initialized yet.");
    StartOnline();
    EXPECT_EQ(ZepDebugActions::PlayerIdText(), std::to_string(ZepGm::PlayerId));
    EXPECT_EQ(ZepDebugActions::ConnectedServerText(), "GM : " + SharedDevServer::Get().Server().BaseUrl());
}

TEST_F(ZepDebugActionsTest, AbTestValuesEditTheBackendConfiguration) {
    EXPECT_EQ(ZepDebugActions::AbTestId(), 0);
    ZepDebugActions::SetAbTestId(4);  // no configuration yet: nothing to change
    EXPECT_EQ(ZepDebugActions::AbTestId(), 0);
    StartOnline();
    ZepDebugActions::SetAbTestId(4);
    ZepDebugActions::SetAbTestGroup(2);
    EXPECT_EQ(ZepGm::Config()->AbTestId, 4);
    EXPECT_EQ(ZepGm::Config()->AbTestGroup, 2);
}

TEST_F(ZepDebugActionsTest, AFailedAbTestUpdateKeepsEveryStoredValueAndTheProgramRunning) {
    StartOnline();
    // A stand-alone game value that shows whether the store was wiped.
    platform::Prefs::SetInt("Currency", 250);
    const std::string deviceId = platform::Prefs::GetString(ZephyrGM::ZepGmConfig::DeviceIdKey);
    ASSERT_FALSE(deviceId.empty());
    gmdev::FaultOptions faults;
    faults.failStatus = 500;
    faults.paths = {"/updatePlayerAbTestAttributes"};
    SharedDevServer::Get().Server().SetFaults(faults);
    const size_t before = AbTestRequests().size();

    ZepDebugActions::UpdateAbTest(9, 3);
    ASSERT_TRUE(RunUntil([&] { return logs->Contains("AB Test update FAILED!"); }));
    // A wipe or quit that came a little after the failure would show within these frames.
    RunFrames(5);

    // Exactly one more request: the failed update is not repeated in these frames.
    ASSERT_EQ(AbTestRequests().size(), before + 1);
    EXPECT_EQ(AbTestRequests().back(), std::make_pair(std::string("9"), std::string("3")));
    EXPECT_FALSE(engine().QuitRequested());
    EXPECT_FALSE(ZepDebugActions::IsWipePending());
    EXPECT_EQ(platform::Prefs::GetInt("Currency"), 250);
    EXPECT_EQ(platform::Prefs::GetString(ZephyrGM::ZepGmConfig::DeviceIdKey), deviceId);
    EXPECT_TRUE(platform::Prefs::HasKey(ZephyrGM::ZepGmConfig::IsFirstTimeKey));
}

TEST_F(ZepDebugActionsTest, AConfirmedAbTestUpdateWipesTheStoreAndQuitsAndTheWipeOutlastsTheQuitWrites) {
    StartOnline();
    platform::Prefs::SetInt("Currency", 250);
    // Zero is sent like any other value, so the server sees "0" for both fields.
    ZepDebugActions::UpdateAbTest(0, 0);
    // By the time the quit is requested the first wipe has already happened, as the missing keys
    // below show.
    ASSERT_TRUE(RunUntil([&] { return engine().QuitRequested(); }));
    EXPECT_EQ(AbTestRequests().back(), std::make_pair(std::string("0"), std::string("0")));
    EXPECT_FALSE(platform::Prefs::HasKey("Currency"));
    EXPECT_FALSE(platform::Prefs::HasKey(ZephyrGM::ZepGmConfig::DeviceIdKey));

    // The quit callbacks still write (the backend stores its last-active date); the program
    // finishes the wipe after them.
    engine().SendAppQuit();
    EXPECT_TRUE(platform::Prefs::HasKey(ZephyrGM::ZepGmConfig::LastActiveAtKey));
    // Without this second step the date written during the quit would remain in the store for the
    // next run.
    ZepDebugActions::CompletePendingWipe();
    EXPECT_FALSE(platform::Prefs::HasKey(ZephyrGM::ZepGmConfig::LastActiveAtKey));
}

TEST_F(ZepDebugActionsTest, TestEventsCarryTheirParametersInOrder) {
    platform::GameObject::Create("Analytics").AddComponent<ZephyrAnalytics::ZepAnalyticsController>();
    ZepDebugActions::SendStringAndIntParameter();
    ZepDebugActions::SendOnlyStringParameter();
    // Events are read back from the outbox file in the order they were sent. No backend is started
    // for this.
    auto lines = platform::AnalyticsOutbox::ReadAll(platform::AnalyticsOutbox::EngineAnalyticsFile);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], "Test Event 1");
    // Comparing the dumped text checks the order of the parameters too, and that 33 stays a number
    // and does not become a string.
    EXPECT_EQ(lines[0]["parameters"].dump(), R"({"TestKey1":"TestValue1","TestKey2":33})");
    EXPECT_EQ(lines[1]["event"], "Test Event 2");
    EXPECT_EQ(lines[1]["parameters"].dump(), R"({"TestKey1":"TestValue1","TestKey2":"TestValue2"})");
}

}  // namespace
}  // namespace debugtest
