// A run that ends without any shutdown (the store is all that survives, as after SIGKILL) while
// the backend answers with bodies that are not JSON; the next runs against a healthy backend
// deliver every finished level and every banked second exactly once.
#include <gmock/gmock.h>

#include "kit/backend/ZepGmPlayerProgress.h"
#include "kit/backend/ZepGmReporting.h"
#include "kit/backend/ZepGmSessionReporting.h"
#include "tests/kit/backend/ServicesFixture.h"

namespace backendtest {
namespace {

using ZephyrGM::ZepGm;
using Json = nlohmann::ordered_json;

class KillRecoveryTest : public ServicesTest {
protected:
    // Seconds the device holds for the backend: banked and in unaccepted entries.
    static int BankedSeconds() {
        int seconds = platform::Prefs::GetInt("gmSessionDuration");
        auto pending = Json::parse(platform::Prefs::GetString("gmSentImpressionData", "{}"));
        for (auto& entry : pending.value("impressionDataList", Json::array())) seconds += entry["d"].get<int>();
        return seconds;
    }
    static int PendingAttempts() { return HeldProgressAttempts(); }
    int ServerAttempts() {
        int count = 0;
        const Json player = ServerPlayer();
        for (auto& record : player["progress"]["records"]) count += record["stepCount"].get<int>();
        return count;
    }
};

TEST_F(KillRecoveryTest, EveryFinishedLevelAndBankedSecondArrivesOnceAfterAKill) {
    StartWithDevServer();
    Faults({"/updatePlayerProgress", "/updateSessionData"}, 0, true);
    // Ten levels of 8 s, some won; two trips to the background.
    for (int level = 0; level < 10; ++level) {
        ZephyrGM::StartLevelProgress();
        RunSeconds(8, 0.05f);
        ZephyrGM::StopLevelProgress(level % 3 != 1);
        if (level == 4 || level == 7) {
            engine().SendAppPause(true);
            RunFrames(2);
            engine().SendAppPause(false);
        }
    }
    const int banked = BankedSeconds();
    const int attempts = PendingAttempts();
    EXPECT_GE(banked, 60);
    EXPECT_EQ(attempts, 11);  // GameStart and ten levels
    EXPECT_EQ(ServerAttempts(), 0);
    EXPECT_EQ(ServerPlayer()["sessions"]["entries"], 0);

    Restart();  // killed
    Healthy();
    StartRun();
    ASSERT_TRUE(RunUntil([&] {
        return PendingAttempts() == 0 && BankedSeconds() == 0 &&
               platform::Prefs::GetString("gmUpdatedSessionDataKeys").empty() &&
               !ZepGm::Reporting->SessionReporting().IsUpdateInProgress();
    }));
    EXPECT_EQ(ServerAttempts(), attempts);
    EXPECT_EQ(ServerPlayer()["sessions"]["seconds"], banked);
    const Json sessions = ServerPlayer()["sessions"];
    EXPECT_EQ(sessions["confirmed"], sessions["entries"]);

    // A further run sends nothing again.
    Restart();
    StartRun();
    RunSeconds(5);
    EXPECT_EQ(ServerAttempts(), attempts);
    EXPECT_EQ(ServerPlayer()["sessions"], sessions);
}

TEST_F(KillRecoveryTest, SecondsInFlightWhenTheRunIsKilledAreCountedOnce) {
    StartWithDevServer();
    gmdev::FaultOptions slow;
    slow.delayMs = 400;  // stored at once, answered later
    slow.paths = {"/updateSessionData"};
    SharedDevServer::Get().Server().SetFaults(slow);
    RunSeconds(6);
    engine().SendAppPause(true);
    ASSERT_TRUE(RunUntil([&] { return ServerPlayer()["sessions"]["entries"] == 1; }));
    Restart();  // killed before the answer came back
    Healthy();
    StartRun();
    ASSERT_TRUE(RunUntil([&] {
        return BankedSeconds() == 0 && platform::Prefs::GetString("gmUpdatedSessionDataKeys").empty() &&
               !ZepGm::Reporting->SessionReporting().IsUpdateInProgress();
    }));
    const Json sessions = ServerPlayer()["sessions"];
    EXPECT_EQ(sessions["entries"], 1);
    EXPECT_EQ(sessions["seconds"], 6);
    EXPECT_EQ(sessions["confirmed"], 1);
}

TEST_F(KillRecoveryTest, AResendOfAnAcceptedEntryIsDroppedByTheServer) {
    StartWithDevServer();
    RunSeconds(5);
    engine().SendAppPause(true);
    ASSERT_TRUE(RunUntil([] { return platform::Prefs::GetString("gmSentImpressionData") == "{}"; }));
    const std::string accepted = SharedDevServer::Get().Requests("/tracker/updateSessionData").back()["fields"][4][1];
    // The answer was lost on the way: the device still holds the entry and sends it again.
    platform::Prefs::SetString("gmSentImpressionData", accepted);
    Restart();
    StartRun();
    ASSERT_TRUE(RunUntil([] { return platform::Prefs::GetString("gmSentImpressionData") == "{}"; }));
    RunFrames(10);
    EXPECT_EQ(ServerPlayer()["sessions"]["entries"], 1);
    EXPECT_EQ(ServerPlayer()["sessions"]["seconds"], 5);
}

}  // namespace
}  // namespace backendtest
