/*
 * Follows level attempts from StartProgress and StopProgress to the records the backend stores. A
 * stopped attempt becomes a record kept in Prefs, records go out in batches, and a batch leaves
 * the device only once the backend confirms it. A retry repeats the batch under the same
 * requestId, which lets the server store it once even when an answer was lost. Attempts with the
 * same step and status may merge only while the batch cannot have reached a server. Time advances
 * through the frames the tests run, and preferences or settings meant for start-up are written
 * before it.
 */
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "kit/backend/PlayerProgress.h"
#include "kit/backend/ZepGmPlayerProgress.h"
#include "tests/kit/backend/ScriptedServer.h"
#include "tests/kit/backend/ServicesFixture.h"

namespace backendtest {
namespace {

using ZephyrGM::ZepGm;
using ZephyrGM::ZepGmPlayerProgress;
using Json = nlohmann::ordered_json;

// Keep this field order: ordered_json compares objects in order, and the upload text checked below
// has the same sequence.
Json Record(const std::string& name, int count, int duration, int status) {
    return {{"stepName", name}, {"stepCount", count}, {"stepDuration", duration}, {"status", status}};
}

class ProgressTest : public ServicesTest {
protected:
    ZepGmPlayerProgress& Progress() { return *ZepGm::PlayerProgress; }
    // Records in the order the server stored them, so comparisons with an array also check the
    // order of sending.
    Json ServerRecords() { return ServerPlayer()["progress"]["records"]; }
    // Runs until the progress kept on the device is gone (the backend confirmed it).
    bool RunUntilConfirmed() {
        return RunUntil([] { return ZepGm::PlayerProgress->IsAllConfirmed(); });
    }
    // Points the client at a port where nothing listens: no request reaches a server.
    void Unreachable() {
        // Works on a copy and changes only the address; a test that wants the backend back must
        // save the old settings first.
        ZephyrGM::GmSettings settings = ZephyrGM::CurrentSettings();
        settings.TrackerUrl = "https://127.0.0.1:" + std::to_string(ClosedPort()) + "/tracker";
        ZephyrGM::ApplySettings(settings);
    }
    // Binding with port 0 lets the system pick a free port and getsockname reads it back. The
    // socket is closed without listen, so a connection there is refused quickly rather than left
    // to time out.
    static int ClosedPort() {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            ADD_FAILURE() << "bind: " << std::strerror(errno);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(fd);
        // The port is stored in network byte order and must be converted before it goes into a
        // URL.
        return ntohs(address.sin_port);
    }
    // Marks the GameStart step as already done, so that only level records appear. It has to come
    // before the run starts.
    void SkipGameStart() { platform::Prefs::SetInt("gmProgressGameStart", 1); }
};

TEST_F(ProgressTest, FirstLaunchSendsGameStartThenTheFirstLevel) {
    StartWithDevServer();
    // Start-up has already used some time, so only the remainder up to 12 s is run. Starting the
    // first level ends GameStart, whose duration is therefore 12.
    RunSeconds(12.0 - Now());
    ZephyrGM::StartLevelProgress();
    ASSERT_TRUE(RunUntilConfirmed());
    // Waiting for the confirmation took time while the level was running. Subtracting it makes the
    // level last 40 s in total.
    RunSeconds(40.0 - (Now() - 12.0));
    ZephyrGM::StopLevelProgress(true);
    ASSERT_TRUE(RunUntilConfirmed());

    EXPECT_EQ(ServerRecords(), Json::array({Record("GameStart", 1, 12, 1), Record("L001", 1, 40, 1)}));
    EXPECT_EQ(platform::Prefs::GetInt("gmProgressLevel"), 2);
    EXPECT_EQ(platform::Prefs::GetInt("gmProgressGameStart"), 1);
    EXPECT_EQ(Progress().LastRequestTimeout(), 30);
    // The upload is exactly the JSON array of the records.
    auto requests = PlayerRequests("/updatePlayerProgress");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(Field(requests[0], "progress"),
              R"([{"stepName":"GameStart","stepCount":1,"stepDuration":12,"status":1}])");
    EXPECT_THAT(FieldNames(requests[1]),
                ::testing::ElementsAre("clientApiVersion", "secretKey", "gameId", "playerId", "progress", "requestId"));
    // Two separate batches, so two ids; only a retry may reuse one.
    EXPECT_NE(Field(requests[0], "requestId"), Field(requests[1], "requestId"));
}

TEST_F(ProgressTest, TwoLostAttemptsMergeWhileTheBackendIsUnreachable) {
    SkipGameStart();
    StartWithDevServer();
    const ZephyrGM::GmSettings healthy =
        ZephyrGM::CurrentSettings();  // NOLINT(performance-unnecessary-copy-initialization):
                                      // Unreachable() changes the current settings
    Unreachable();
    // Both attempts are at level 2 with status 0, so they share a key and can merge into count 2
    // and 5 + 7 = 12 seconds. The half second after each stop gives the send time to fail.
    for (double seconds : {5.0, 7.0}) {
        Progress().StartProgress(2);
        RunSeconds(seconds);
        Progress().StopProgress(2, 0);
        RunSeconds(0.5);
    }
    // No attempt reached a server, so the batch took in the second attempt.
    EXPECT_EQ(HeldProgress(), std::vector<nlohmann::json>{Record("L002", 2, 12, 0)});
    EXPECT_TRUE(logs->Contains("UpdatePlayerProgress REJECTED! responseCode: 0"));
    EXPECT_TRUE(ServerRecords().empty());

    ZephyrGM::ApplySettings(healthy);
    ASSERT_TRUE(RunUntilConfirmed());
    EXPECT_EQ(ServerRecords(), Json::array({Record("L002", 2, 12, 0)}));
    // The default of 1 stands in for a counter that was not written.
    EXPECT_EQ(platform::Prefs::GetInt("gmProgressLevel", 1), 1);  // lost levels do not advance
}

TEST_F(ProgressTest, ABatchThatMayHaveReachedTheBackendTakesInNothingMore) {
    SkipGameStart();
    StartWithDevServer();
    Faults({"/updatePlayerProgress"}, 0, true);  // answers that are not JSON: the server saw the request
    for (double seconds : {5.0, 7.0}) {
        Progress().StartProgress(2);
        RunSeconds(seconds);
        Progress().StopProgress(2, 0);
        RunSeconds(0.5);
    }
    // With the same attempts as in the merging test, the records stay apart here: the server may
    // hold the first batch already, and changing its content under the same id could lose the
    // addition.
    EXPECT_EQ(HeldProgress(), (std::vector<nlohmann::json>{Record("L002", 1, 5, 0), Record("L002", 1, 7, 0)}));
    const auto first = PlayerRequests("/updatePlayerProgress");
    Healthy();
    ASSERT_TRUE(RunUntilConfirmed());
    EXPECT_EQ(ServerRecords(), Json::array({Record("L002", 1, 5, 0), Record("L002", 1, 7, 0)}));
    // Every retry of the first batch carried its id.
    auto requests = PlayerRequests("/updatePlayerProgress");
    // At least two more requests follow recovery: the first batch once more, then the second
    // record in a batch of its own.
    ASSERT_GE(requests.size(), first.size() + 2);
    // Stops before the last request, which belongs to the second batch and must carry a new id.
    for (size_t i = 1; i + 1 < requests.size(); ++i)
        EXPECT_EQ(Field(requests[i], "requestId"), Field(requests[0], "requestId"));
    EXPECT_NE(Field(requests.back(), "requestId"), Field(requests[0], "requestId"));
}

TEST_F(ProgressTest, ABacklogOfAnEarlierVersionDrainsInBoundedBatchesOldestFirst) {
    SkipGameStart();
    // 150 records in the whole-dictionary form of earlier versions: one body would be ~19 KB.
    Json keys = Json::array(), values = Json::array();
    // The old form holds keys and records in two parallel arrays, a key being the step name
    // followed by the status. Using the level as the duration makes each record distinct, so a
    // wrong order would show.
    for (int level = 1; level <= 150; ++level) {
        const std::string name = ZepGmPlayerProgress::StepName(level);
        keys.push_back(name + "0");
        values.push_back(Record(name, 1, level, 0));
    }
    platform::Prefs::SetString("gmPlayerProgress", Json({{"m_keys", keys}, {"m_values", values}}).dump());
    StartWithDevServer();
    ASSERT_TRUE(RunUntilConfirmed());
    EXPECT_FALSE(platform::Prefs::HasKey("gmPlayerProgress"));
    EXPECT_EQ(ServerRecords(), Json(values));
    auto requests = PlayerRequests("/updatePlayerProgress");
    // 150 records at 50 to a batch make three requests.
    ASSERT_EQ(requests.size(), 3u);
    for (auto& request : requests) {
        EXPECT_EQ(Json::parse(*Field(request, "progress")).size(), 50u);
        const platform::WebForm form{{"progress", *Field(request, "progress")}};
        // Measured after form encoding, which lengthens the JSON by escaping its quotes and
        // braces.
        EXPECT_LT(form.Encode().size(), 8192u);
    }
}

TEST_F(ProgressTest, StatusTwoIsSentAsLostButAdvancesTheCounter) {
    SkipGameStart();
    // Makes level 5 the current one, which StartProgress and StopProgress use when no level is
    // passed.
    platform::Prefs::SetInt("gmProgressLevel", 5);
    StartWithDevServer();
    Progress().StartProgress();
    RunSeconds(3);
    // The single argument is a status, not a level. Status 2 reaches the server as 0, yet the
    // counter moves from 5 to 6.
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
        // Destroyed without a commit, so the writes made by StopProgress inside this block are
        // undone while the object in memory keeps its new level.
        platform::Prefs::Transaction dropped;  // the level end's save failed
        Progress().StopProgress(1);
    }
    EXPECT_EQ(platform::Prefs::GetInt("gmProgressLevel", 1), 1);
    EXPECT_EQ(Progress().Level(), 2);
    // Starts from the level in memory, 2, not from the stored 1. The next successful end then
    // writes 3, which makes up for the lost write.
    Progress().StartProgress();
    EXPECT_TRUE(Progress().RunningSteps().ContainsKey("L002"));
    Progress().StopProgress(1);
    EXPECT_EQ(platform::Prefs::GetInt("gmProgressLevel"), 3);
}

TEST_F(ProgressTest, WrongArgumentsChangeNothing) {
    SkipGameStart();
    StartWithDevServer();
    Progress().StartProgress(1);
    // With one argument 3 is read as a status, outside 0 to 2, and the running level 1 is left
    // alone. With two arguments, as in StopProgress(4, 1) below, the level comes first.
    Progress().StopProgress(3);
    EXPECT_TRUE(logs->Contains(
        "Stop progress could not be initiated. Please send one of the following options as status parameter:\n- 0: "
        "Player "
        "failed the level.\n- 1: Player succeeded the level.\n- 2: Player failed the level, but still increase the "
        "player's level in GM."));
    Progress().StartProgress(0);
    EXPECT_TRUE(logs->Contains("[ZepGm] : Level can NOT be lower than 1!"));
    Progress().StopProgress(4, 1);
    EXPECT_TRUE(logs->Contains("[ZepGm] [StopProgress]: Player progress with key L004 does NOT exist!"));
    Progress().StartProgress(1);
    EXPECT_TRUE(logs->Contains("Same progress with key: L001is ALREADY being tracked!"));
    EXPECT_TRUE(Progress().RunningSteps().ContainsKey("L001"));
    // The refused second start neither adds a step nor replaces the running one.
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
    // The level spans 65 s, of which 30 s in the background and 20 s without focus are left out:
    // 10 + 5 = 15.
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
    // Lets the error answer arrive; the record must still be held after it.
    RunSeconds(1);
    EXPECT_EQ(HeldProgressAttempts(), 1);
    // Together with the second above this passes the 10 s retry delay once but not twice, so
    // exactly two requests are expected.
    RunSeconds(9.5);
    EXPECT_EQ(PlayerRequests("/updatePlayerProgress").size(), 2u);  // the retry 10 s later

    // The process dies before the backend recovers; the next launch sends the stored records.
    Restart();
    Healthy();
    StartRun();
    ASSERT_TRUE(RunUntilConfirmed());
    EXPECT_EQ(ServerRecords(), Json::array({Record("L001", 1, 4, 1)}));
    // Longer than the retry delay, so a record wrongly kept would be sent again within this time.
    RunSeconds(12);
    EXPECT_EQ(ServerRecords().size(), 1u);  // once
}

TEST_F(ProgressTest, ARecordFinishedDuringASendWaitsAndGoesOutNext) {
    SkipGameStart();
    StartWithDevServer();
    gmdev::FaultOptions slow;
    slow.delayMs = 150;
    slow.paths = {"/updatePlayerProgress"};
    // The delay holds the first send open long enough for the second attempt to end during it.
    SharedDevServer::Get().Server().SetFaults(slow);
    Progress().StartProgress(1);
    RunSeconds(2);
    Progress().StopProgress(1, 0);
    Progress().StartProgress(1);
    // The second attempt must end after the send has begun. It lasts only two frames, so its
    // duration is cut to 0 seconds.
    RunFrames(2);  // the send is in flight now
    Progress().StopProgress(1, 0);
    EXPECT_EQ(Progress().WaitingList().size(), 1u);
    // Both are kept on the device while unconfirmed.
    EXPECT_EQ(HeldProgressAttempts(), 2);
    ASSERT_TRUE(RunUntilConfirmed());
    EXPECT_TRUE(logs->Contains("Adding Waiting Progress: L0010 to Finalized Dictionary"));
    // Both records have the key L0010, but the second waits for the first send to finish instead
    // of being added to it.
    EXPECT_EQ(ServerRecords(), Json::array({Record("L001", 1, 2, 0), Record("L001", 1, 0, 0)}));
}

TEST_F(ProgressTest, PersistentStepsKeepTheirBankedSecondsAcrossRuns) {
    SkipGameStart();
    UseDevServer();
    ZephyrGM::GmSettings settings = ZephyrGM::CurrentSettings();
    // Has to be set before StartRun, which is why the server is chosen and the run started in
    // separate steps here.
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
    // 6 s banked before the kill plus 4 s after it. The count stays 1, as continuing a stored step
    // is not a new attempt.
    EXPECT_EQ(ServerRecords(), Json::array({Record("L003", 1, 10, 1)}));
}

TEST_F(ProgressTest, UnreadableStoredProgressIsSetAsideAndTheRestIsSent) {
    SkipGameStart();
    platform::Prefs::SetString("gmPlayerProgressBatch", "{\"requestId\":");
    // First and Next bound the stored entries, Next being one past the last: 0 and 2 mean entries
    // 0 and 1. The batch is cut-off JSON, and entry 0 is valid JSON but not a record.
    platform::Prefs::SetInt("gmPlayerProgressFirst", 0);
    platform::Prefs::SetInt("gmPlayerProgressNext", 2);
    platform::Prefs::SetString("gmPlayerProgress.0", "[1,2]");
    platform::Prefs::SetString("gmPlayerProgress.1", Record("L004", 1, 9, 1).dump());
    StartWithDevServer();
    ASSERT_TRUE(RunUntilConfirmed());
    EXPECT_EQ(ServerRecords(), Json::array({Record("L004", 1, 9, 1)}));
    // Unreadable text is moved to the same key with "Unreadable" appended, so it no longer blocks
    // sending and is not lost. The batch and entry 0 account for the two log lines.
    EXPECT_EQ(platform::Prefs::GetString("gmPlayerProgressBatchUnreadable"), "{\"requestId\":");
    EXPECT_EQ(platform::Prefs::GetString("gmPlayerProgress.0Unreadable"), "[1,2]");
    EXPECT_EQ(logs->Count("is not readable"), 2u);
}

// The "requestId" of each progress request a scripted server received.
std::vector<std::string> RequestIds(ScriptedServer& server) {
    std::vector<std::string> ids;
    for (const std::string& body : server.Bodies("/updatePlayerProgress")) {
        const size_t at = body.find("requestId=");
        // "requestId=" has 10 characters. If the id is the last field, find returns npos and
        // substr cuts the oversized length at the end of the body. A body without an id gives an
        // empty string, so positions still match the requests.
        ids.push_back(at == std::string::npos ? "" : body.substr(at + 10, body.find('&', at) - at - 10));
    }
    return ids;
}

constexpr const char* TrackingAnswer =
    R"({"ServerReturnCode":0,"playerId":92,"gameSettings":"{\"trackProgress\":true}"})";

TEST_F(ProgressTest, AnAnswerLaterThanTheTimeOutIsRetriedUnderTheSameIdAndStoredOnce) {
    SkipGameStart();
    ZephyrGM::GmSettings settings = UseDevServer();
    // Must be below the server's 1.5 s delay, so that the client gives up on a request the server
    // has already stored.
    settings.ProgressTimeoutSeconds = 1;
    ZephyrGM::ApplySettings(settings);
    StartRun();
    gmdev::FaultOptions late;
    late.delayMs = 1500;  // stored at once, answered after the client gave up
    late.paths = {"/updatePlayerProgress"};
    SharedDevServer::Get().Server().SetFaults(late);
    Progress().StartProgress(1);
    RunSeconds(3);
    Progress().StopProgress(1, 1);
    // A refused connection logs the same code 0, so the code alone does not show whether the batch
    // arrived. The stored record checked below shows that it did.
    ASSERT_TRUE(RunUntil([&] { return logs->Contains("UpdatePlayerProgress REJECTED! responseCode: 0"); }));
    EXPECT_EQ(Progress().LastRequestTimeout(), 1);
    EXPECT_EQ(ServerRecords(), Json::array({Record("L001", 1, 3, 1)}));
    Healthy();
    ASSERT_TRUE(RunUntilConfirmed());
    const auto requests = PlayerRequests("/updatePlayerProgress");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(Field(requests[0], "requestId")->size(), 32u);
    EXPECT_EQ(Field(requests[1], "requestId"), Field(requests[0], "requestId"));
    EXPECT_EQ(ServerRecords(), Json::array({Record("L001", 1, 3, 1)}));  // once
}

TEST_F(ProgressTest, ABatchOfLongRecordsStaysWithinThirtyTwoKilobytes) {
    SkipGameStart();
    Json keys = Json::array(), values = Json::array();
    for (int i = 0; i < 10; ++i) {
        // The length of 5000 makes the byte limit apply long before the limit of 50 records: seven
        // such names alone exceed 32 KB.
        const std::string name = std::string(5000, 'X') + std::to_string(i);
        keys.push_back(name + "0");
        values.push_back(Record(name, 1, i, 0));
    }
    platform::Prefs::SetString("gmPlayerProgress", Json({{"m_keys", keys}, {"m_values", values}}).dump());
    StartWithDevServer();
    ASSERT_TRUE(RunUntilConfirmed());
    EXPECT_EQ(ServerRecords(), values);
    auto requests = PlayerRequests("/updatePlayerProgress");
    ASSERT_EQ(requests.size(), 2u);  // six records of ~5 KB, then four
    for (auto& request : requests) {
        const platform::WebForm form{{"progress", *Field(request, "progress")}};
        // The limit counts the encoded form, not the bare JSON, and a batch may reach it exactly.
        EXPECT_LE(form.Encode().size(), ZepGmPlayerProgress::MaxBatchBytes);
    }
}

TEST_F(ProgressTest, ASendInFlightWhenTheRunIsKilledIsRepeatedUnderItsIdAndStoredOnce) {
    SkipGameStart();
    ScriptedServer server;
    UseScripted(server, TrackingAnswer);
    StartRun();
    server.ProgressDelay(400);
    Progress().StartProgress(1);
    RunSeconds(2);
    Progress().StopProgress(1, 0);
    // Waits until the server has stored the record but not yet answered, so the kill falls between
    // the two.
    ASSERT_TRUE(RunUntil([&] { return server.StoredProgress().size() == 1; }));
    Restart();  // killed before the answer came back
    server.ProgressDelay(0);
    StartRun();
    // The same step again: it must not join the batch the backend already holds.
    Progress().StartProgress(1);
    RunSeconds(1);
    Progress().StopProgress(1, 0);
    ASSERT_TRUE(RunUntilConfirmed());
    // Merged, the two attempts would read count 2 and 3 seconds. The batch restored after the kill
    // must stay closed, since the backend may already hold it.
    EXPECT_EQ(server.StoredProgress(), (std::vector<nlohmann::json>{Record("L001", 1, 2, 0), Record("L001", 1, 1, 0)}));
    const auto ids = RequestIds(server);
    // The three requests are the send cut off by the kill, its repeat under the same id, and the
    // new attempt under another.
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(ids[1], ids[0]);
    EXPECT_NE(ids[2], ids[0]);
}

TEST(PlayerProgressRecord, UploadPayloadIsTheBareArray) {
    ZephyrGM::PlayerProgressCollection collection;
    ZephyrGM::PlayerProgress a;
    a.stepName = "L001";
    a.stepCount = 2;
    a.stepDuration = 30;
    a.status = 1;
    // The same record twice: the collection does not merge by key, so both must appear in the
    // payload.
    collection.ProgressList = {a, a};
    EXPECT_EQ(ZephyrGM::PlayerProgressCollection::UploadPayload(collection.ToJsonText()),
              R"([{"stepName":"L001","stepCount":2,"stepDuration":30,"status":1},)"
              R"({"stepName":"L001","stepCount":2,"stepDuration":30,"status":1}])");
    // The key is the step name followed by the status; count and duration are not part of it,
    // which is what lets repeated attempts with one outcome merge.
    EXPECT_EQ(a.Key(), "L0011");
}

}  // namespace
}  // namespace backendtest
