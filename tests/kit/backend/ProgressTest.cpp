#include <gmock/gmock.h>

#include "kit/backend/PlayerProgress.h"
#include "kit/backend/ZepGmPlayerProgress.h"
#include "tests/kit/backend/ServicesFixture.h"

namespace backendtest {
namespace {

using ZephyrGM::ZepGm;
using ZephyrGM::ZepGmPlayerProgress;
using Json = nlohmann::ordered_json;

Json Record(const std::string& name, int count, int duration, int status) {
    return {{"stepName", name}, {"stepCount", count}, {"stepDuration", duration}, {"status", status}};
}

class ProgressTest : public ServicesTest {
protected:
    ZepGmPlayerProgress& Progress() { return *ZepGm::PlayerProgress; }
    Json ServerRecords() { return ServerPlayer()["progress"]["records"]; }
    // Runs until the progress kept on the device is gone (the backend confirmed it).
    bool RunUntilConfirmed() {
        return RunUntil([] { return !platform::Prefs::HasKey("gmPlayerProgress") && ZepGm::PlayerProgress->FinishedSteps().Empty(); });
    }
    void SkipGameStart() { platform::Prefs::SetInt("gmProgressGameStart", 1); }
};

TEST_F(ProgressTest, FirstLaunchSendsGameStartThenTheFirstLevel) {
    StartWithDevServer();
    RunSeconds(12.0 - Now());
    ZephyrGM::StartLevelProgress();
    ASSERT_TRUE(RunUntilConfirmed());
    RunSeconds(40.0 - (Now() - 12.0));
    ZephyrGM::StopLevelProgress(true);
    ASSERT_TRUE(RunUntilConfirmed());

    EXPECT_EQ(ServerRecords(), Json::array({Record("GameStart", 1, 12, 1), Record("L001", 1, 40, 1)}));
    EXPECT_EQ(platform::Prefs::GetInt("gmProgressLevel"), 2);
    EXPECT_EQ(platform::Prefs::GetInt("gmProgressGameStart"), 1);
    // The upload is exactly the JSON array of the records.
    auto requests = PlayerRequests("/updatePlayerProgress");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(Field(requests[0], "progress"), R"([{"stepName":"GameStart","stepCount":1,"stepDuration":12,"status":1}])");
    EXPECT_THAT(FieldNames(requests[1]),
                ::testing::ElementsAre("clientApiVersion", "secretKey", "gameId", "playerId", "progress"));
}

TEST_F(ProgressTest, TwoLostAttemptsMergeWhileTheBackendIsUnreachable) {
    SkipGameStart();
    StartWithDevServer();
    Faults({"/updatePlayerProgress"}, 0, true);  // bodies that are not JSON
    for (double seconds : {5.0, 7.0}) {
        Progress().StartProgress(2);
        RunSeconds(seconds);
        Progress().StopProgress(2, 0);
        RunSeconds(0.5);
    }
    // Kept on the device in the stored dictionary form.
    auto stored = Json::parse(platform::Prefs::GetString("gmPlayerProgress"));
    EXPECT_EQ(stored, Json({{"m_keys", {"L0020"}}, {"m_values", {Record("L002", 2, 12, 0)}}}));
    EXPECT_TRUE(logs->Contains("UpdatePlayerProgress REJECTED! responseCode: 200"));
    EXPECT_TRUE(ServerRecords().empty());

    Healthy();
    ASSERT_TRUE(RunUntilConfirmed());
    EXPECT_EQ(ServerRecords(), Json::array({Record("L002", 2, 12, 0)}));
    EXPECT_EQ(platform::Prefs::GetInt("gmProgressLevel", 1), 1);  // lost levels do not advance
}

TEST_F(ProgressTest, StatusTwoIsSentAsLostButAdvancesTheCounter) {
    SkipGameStart();
    platform::Prefs::SetInt("gmProgressLevel", 5);
    StartWithDevServer();
    Progress().StartProgress();
    RunSeconds(3);
    Progress().StopProgress(2);
    ASSERT_TRUE(RunUntilConfirmed());
    EXPECT_EQ(ServerRecords(), Json::array({Record("L005", 1, 3, 0)}));
    EXPECT_EQ(platform::Prefs::GetInt("gmProgressLevel"), 6);
}

TEST_F(ProgressTest, ACounterWriteRolledBackWithTheLevelEndIsMadeGoodByTheNextAdvance) {
    SkipGameStart();
    StartWithDevServer();
    Progress().StartProgress();
    {
        platform::Prefs::Transaction dropped;  // the level end's save failed
        Progress().StopProgress(1);
    }
    EXPECT_EQ(platform::Prefs::GetInt("gmProgressLevel", 1), 1);
    EXPECT_EQ(Progress().Level(), 2);
    Progress().StartProgress();
    EXPECT_TRUE(Progress().RunningSteps().ContainsKey("L002"));
    Progress().StopProgress(1);
    EXPECT_EQ(platform::Prefs::GetInt("gmProgressLevel"), 3);
}

TEST_F(ProgressTest, WrongArgumentsChangeNothing) {
    SkipGameStart();
    StartWithDevServer();
    Progress().StartProgress(1);
    Progress().StopProgress(3);
    EXPECT_TRUE(logs->Contains(
        "Stop progress could not be initiated. Please send one of the following options as status parameter:\n- 0: Player "
        "failed the level.\n- 1: Player succeeded the level.\n- 2: Player failed the level, but still increase the "
        "player's level in GM."));
    Progress().StartProgress(0);
    EXPECT_TRUE(logs->Contains("[ZepGm] : Level can NOT be lower than 1!"));
    Progress().StopProgress(4, 1);
    EXPECT_TRUE(logs->Contains("[ZepGm] [StopProgress]: Player progress with key L004 does NOT exist!"));
    Progress().StartProgress(1);
    EXPECT_TRUE(logs->Contains("Same progress with key: L001is ALREADY being tracked!"));
    EXPECT_TRUE(Progress().RunningSteps().ContainsKey("L001"));
    EXPECT_EQ(Progress().RunningSteps().Count(), 1u);
    EXPECT_FALSE(platform::Prefs::HasKey("gmProgressLevel"));
}

TEST_F(ProgressTest, ThirtySecondsOfPauseAreNotCounted) {
    SkipGameStart();
    StartWithDevServer();
    Progress().StartProgress(1);
    RunSeconds(10);
    engine().SendAppPause(true);
    RunSeconds(30);
    engine().SendAppPause(false);
    engine().SendAppFocus(false);
    RunSeconds(20);
    engine().SendAppFocus(true);
    RunSeconds(5);
    Progress().StopProgress(1, 1);
    ASSERT_TRUE(RunUntilConfirmed());
    EXPECT_EQ(ServerRecords(), Json::array({Record("L001", 1, 15, 1)}));
}

TEST_F(ProgressTest, AnAnswerOfMinusOneIsStoredRetriedAndSentByTheNextLaunch) {
    SkipGameStart();
    StartWithDevServer();
    Faults({"/updatePlayerProgress"}, 500);  // "ServerReturnCode" -1
    Progress().StartProgress(1);
    RunSeconds(4);
    Progress().StopProgress(1, 1);
    ASSERT_TRUE(RunUntil([&] { return PlayerRequests("/updatePlayerProgress").size() == 1; }));
    RunSeconds(1);
    EXPECT_TRUE(platform::Prefs::HasKey("gmPlayerProgress"));
    RunSeconds(9.5);
    EXPECT_EQ(PlayerRequests("/updatePlayerProgress").size(), 2u);  // the retry 10 s later

    // The process dies before the backend recovers; the next launch sends the stored records.
    Restart();
    Healthy();
    StartRun();
    ASSERT_TRUE(RunUntilConfirmed());
    EXPECT_EQ(ServerRecords(), Json::array({Record("L001", 1, 4, 1)}));
    RunSeconds(12);
    EXPECT_EQ(ServerRecords().size(), 1u);  // once
}

TEST_F(ProgressTest, ARecordFinishedDuringASendWaitsAndGoesOutNext) {
    SkipGameStart();
    StartWithDevServer();
    gmdev::FaultOptions slow;
    slow.delayMs = 150;
    slow.paths = {"/updatePlayerProgress"};
    SharedDevServer::Get().Server().SetFaults(slow);
    Progress().StartProgress(1);
    RunSeconds(2);
    Progress().StopProgress(1, 0);
    Progress().StartProgress(1);
    RunFrames(2);  // the send is in flight now
    Progress().StopProgress(1, 0);
    EXPECT_EQ(Progress().WaitingList().size(), 1u);
    // Both are kept on the device while unconfirmed.
    auto stored = Json::parse(platform::Prefs::GetString("gmPlayerProgress"));
    EXPECT_EQ(stored["m_values"][0]["stepCount"], 2);
    ASSERT_TRUE(RunUntilConfirmed());
    EXPECT_TRUE(logs->Contains("Adding Waiting Progress: L0010 to Finalized Dictionary"));
    EXPECT_EQ(ServerRecords(), Json::array({Record("L001", 1, 2, 0), Record("L001", 1, 0, 0)}));
}

TEST_F(ProgressTest, PersistentStepsKeepTheirBankedSecondsAcrossRuns) {
    SkipGameStart();
    UseDevServer();
    ZephyrGM::GmSettings settings = ZephyrGM::CurrentSettings();
    settings.Game.PersistentProgressEnabled = true;
    ZephyrGM::ApplySettings(settings);
    StartRun();
    Progress().StartProgress(3);
    RunSeconds(6);
    engine().SendAppPause(true);  // banks 6 s and stores the running step
    Restart();
    StartRun();
    ASSERT_TRUE(Progress().RunningSteps().ContainsKey("L003"));
    Progress().StartProgress(3);  // continues the stored step
    RunSeconds(4);
    Progress().StopProgress(3, 1);
    ASSERT_TRUE(RunUntilConfirmed());
    EXPECT_EQ(ServerRecords(), Json::array({Record("L003", 1, 10, 1)}));
}

TEST(PlayerProgressRecord, UploadPayloadIsTheBareArray) {
    ZephyrGM::PlayerProgressCollection collection;
    ZephyrGM::PlayerProgress a;
    a.stepName = "L001";
    a.stepCount = 2;
    a.stepDuration = 30;
    a.status = 1;
    collection.ProgressList = {a, a};
    EXPECT_EQ(ZephyrGM::PlayerProgressCollection::UploadPayload(collection.ToJsonText()),
              R"([{"stepName":"L001","stepCount":2,"stepDuration":30,"status":1},)"
              R"({"stepName":"L001","stepCount":2,"stepDuration":30,"status":1}])");
    EXPECT_EQ(a.Key(), "L0011");
}

}  // namespace
}  // namespace backendtest
