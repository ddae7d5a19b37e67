/*
 * Runs session reporting end to end: the backend controller runs against the shared dev server, or
 * a scripted one where the clock matters, while the tests let time pass and send the app to the
 * background. A report makes an entry of the seconds since the last one, keeps it in the
 * preferences store, posts it to /updateSessionData and, once accepted, confirms its key through
 * /updateSessionDataSuccess. The tests compare three views of that path: the stored values, the
 * server's request log and the server's totals for this player. The request log also holds failed
 * attempts, while the totals count what was accepted.
 */
#include <gmock/gmock.h>

#include <set>

#include "kit/backend/ZepGmReporting.h"
#include "kit/backend/ZepGmSessionReporting.h"
#include "tests/kit/backend/ScriptedServer.h"
#include "tests/kit/backend/ServicesFixture.h"

namespace backendtest {
namespace {

using ZephyrGM::ZepGm;
using ZephyrGM::ZepGmSessionReporting;
using Json = nlohmann::ordered_json;

class SessionTest : public ServicesTest {
protected:
    // Needs a created controller, because ZepGm::Reporting is empty until the kit's own services
    // are built.
    ZepGmSessionReporting& Sessions() { return ZepGm::Reporting->SessionReporting(); }
    // Entries this player sent, as the server's request log shows them (every attempt).
    std::vector<Json> SentEntryLists() {
        std::vector<Json> out;
        // The sessionData form field holds JSON as text, so it is parsed a second time here. Each
        // request gives one list, so an entry that was sent three times appears in three lists.
        for (auto& request : PlayerRequests("/updateSessionData"))
            out.push_back(Json::parse(*Field(request, "sessionData"))["impressionDataList"]);
        return out;
    }
    std::vector<std::string> Confirmations() {
        std::vector<std::string> out;
        for (auto& request : SharedDevServer::Get().Requests("/tracker/updateSessionDataSuccess")) {
            const std::string keys = *Field(request, "keys");
            // Confirmations are picked by the start of their key list, not by a playerId field.
            // The underscore keeps player 1 from matching the keys of player 12. Only the first
            // key is looked at, so a list that begins with another player's key is left out.
            if (keys.rfind(std::to_string(ZepGm::PlayerId) + "_", 0) == 0) out.push_back(keys);
        }
        return out;
    }
    Json Totals() { return ServerPlayer()["sessions"]; }
    // Covers the three places where work can wait: stored entries, accepted keys that still need
    // confirming, and an update in progress. It also holds before the first report is made, so
    // callers that wait for a report check the sent lists as well.
    bool NothingPending() {
        return platform::Prefs::GetString("gmSentImpressionData", "{}") == "{}" &&
               platform::Prefs::GetString("gmUpdatedSessionDataKeys").empty() && !Sessions().IsUpdateInProgress();
    }
    // Call this after UseDevServer and before StartRun, so that the flag is in the server's
    // settings file when the handshake happens.
    void UseLegacyMode() {
        const auto file = SharedDevServer::Get().GameSettingsFile();
        // The temporary stream is closed at the end of this statement, before the same file is
        // written again.
        auto settings = Json::parse(std::ifstream(file));
        settings["legacyMarketingEnabled"] = true;
        WriteFile(file, settings.dump());
    }
};

TEST_F(SessionTest, EntriesGoOutAtTheThirtySecondMarksAndTheRestOnTheWayToTheBackground) {
    StartWithDevServer();
    // 75 s pass two marks, at 30 s and 60 s, and leave 15 s for the pause to report.
    RunSeconds(75, 0.05f);
    engine().SendAppPause(true);
    // Nothing is pending between two sends either, so the count of three is what proves that the
    // entry made by the pause has gone out.
    ASSERT_TRUE(RunUntil([&] { return NothingPending() && SentEntryLists().size() == 3; }));

    auto lists = SentEntryLists();
    std::vector<int> durations;
    for (auto& list : lists) {
        // Each entry was accepted before the next one was made, so no list carries more than one.
        ASSERT_EQ(list.size(), 1u);
        durations.push_back(list[0]["d"].get<int>());
        // The impressions travel as JSON text inside the entry, so having none reads as the string
        // "{}" and not as an empty object.
        EXPECT_EQ(list[0]["i"], "{}");
    }
    EXPECT_THAT(durations, ::testing::ElementsAre(30, 30, 15));
    // Every accepted entry is confirmed by its key.
    auto confirmations = Confirmations();
    ASSERT_EQ(confirmations.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(confirmations[i], lists[i][0]["k"].get<std::string>());
    EXPECT_EQ(Totals()["entries"], 3);
    EXPECT_EQ(Totals()["seconds"], 75);
    EXPECT_EQ(Totals()["confirmed"], 3);
    EXPECT_EQ(platform::Prefs::GetInt("gmSessionDuration"), 0);
}

TEST_F(SessionTest, ATwoMinuteOutageSendsThePendingEntriesTogetherAfterwards) {
    StartWithDevServer();
    Faults({"/updateSessionData"}, 500);
    RunSeconds(35, 0.05f);  // the 30 s entry fails
    EXPECT_TRUE(logs->Contains("ReportSessionForNewMarketing FAILED!\nresponseCode: 500"));
    // Together with the 35 s above this makes about 60 s, so the pause that follows has roughly 30
    // s to bank.
    RunSeconds(25, 0.05f);
    engine().SendAppPause(true);  // banks a second entry while the first is still pending
    RunFrames(3);
    engine().SendAppPause(false);
    const size_t attemptsDuringOutage = SentEntryLists().size();
    RunSeconds(60, 0.05f);
    // 60 s with a retry every 10 s make about six attempts. Asking for five leaves room for where
    // the first retry falls.
    EXPECT_GE(SentEntryLists().size(), attemptsDuringOutage + 5);  // every 10 s
    auto pending = Json::parse(platform::Prefs::GetString("gmSentImpressionData"));
    // Retries send the stored list again. No further entry joined it in the last 60 s, although
    // they span more than one thirty-second interval.
    ASSERT_EQ(pending["impressionDataList"].size(), 2u);
    EXPECT_EQ(Totals()["entries"], 0);

    Healthy();
    ASSERT_TRUE(RunUntil([&] { return NothingPending(); }));
    auto last = SentEntryLists().back();
    ASSERT_EQ(last.size(), 2u);
    EXPECT_EQ(last[0]["d"], 30);
    // One confirmation carries both keys, joined by a comma with the older entry first.
    EXPECT_EQ(Confirmations().back(), last[0]["k"].get<std::string>() + "," + last[1]["k"].get<std::string>());
    EXPECT_EQ(Totals()["entries"], 2);
    // The second duration depends on when the pause came, so the total is compared with what was
    // sent instead of a fixed number.
    EXPECT_EQ(Totals()["seconds"], last[0]["d"].get<int>() + last[1]["d"].get<int>());
    EXPECT_EQ(Totals()["confirmed"], 2);
    // The loop runs again after the accepted send.
    RunSeconds(31, 0.05f);
    EXPECT_EQ(Totals()["entries"], 3);
}

TEST_F(SessionTest, BankedSecondsOfAKilledRunAreSentByTheNextRun) {
    UseDevServer();
    // Offline, the gate opens without a handshake, so session time counts but cannot be sent.
    ZephyrGM::SetOffline(true);
    ZephyrGM::CreateBackendController();
    ASSERT_TRUE(RunUntil([] { return ZephyrGM::ZepGmControllerBase::IsInitialized(); }));
    RunSeconds(20);
    engine().SendAppPause(true);
    // The pause banks the whole seconds in the store, which is the only thing the next run can
    // read them from.
    EXPECT_EQ(platform::Prefs::GetInt("gmSessionDuration"), 20);
    Restart();  // no shutdown of any kind: the store is all that is left
    platform::Application::SetReachabilityOverride(platform::NetworkReachability::ReachableViaLocalAreaNetwork);
    StartRun();
    // Nothing may be pending yet when the wait begins, so it also asks for a sent list.
    ASSERT_TRUE(RunUntil([&] { return NothingPending() && !SentEntryLists().empty(); }));
    auto lists = SentEntryLists();
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0][0]["d"], 20);
    EXPECT_EQ(Totals()["seconds"], 20);
    EXPECT_EQ(Totals()["confirmed"], 1);
}

TEST_F(SessionTest, EntryKeysAreThePlayerAndServerSecondsAndNeverRepeat) {
    StartWithDevServer();
    for (int i = 0; i < 3; ++i) {
        RunSeconds(2);
        engine().SendAppPause(true);
        // Each report must finish before the next round, otherwise two entries could share one
        // list and the count of three below would fail.
        ASSERT_TRUE(RunUntil([&] { return NothingPending(); }));
        engine().SendAppPause(false);
    }
    auto lists = SentEntryLists();
    ASSERT_EQ(lists.size(), 3u);
    std::set<std::string> keys;
    // Cut to whole seconds since the epoch, the same unit as the part of the key after the
    // underscore.
    const auto now = std::chrono::floor<std::chrono::seconds>(ZepGm::ServerTimeNow()).time_since_epoch().count();
    for (auto& list : lists) {
        const std::string key = list[0]["k"];
        keys.insert(key);
        ASSERT_EQ(key.rfind(std::to_string(ZepGm::PlayerId) + "_", 0), 0u);
        // The three rounds take at least 6 s, so the first key is older than now by about that
        // much. The tolerance of 10 s allows for it.
        EXPECT_NEAR(std::stoll(key.substr(key.find('_') + 1)), now, 10);
    }
    EXPECT_EQ(keys.size(), 3u);  // all made within the same second or two of wall time
    EXPECT_EQ(Totals()["entries"], 3);
}

TEST_F(SessionTest, ImpressionsMergeByNetworkAndFormat) {
    StartWithDevServer();
    // Two watches of 0.25 with the same network and format become one record with count 2 and
    // revenue 0.5. Both values are exact in binary, so the stored text can be compared as it is.
    ZephyrGM::ImpressionData data;
    data.SetAdNetwork("net");
    data.SetAdUnitFormat("Rewarded");
    data.SetWatchCount(1);
    data.SetAdRevenue(0.25f);
    ZepGm::Reporting->SaveAdWatched(data);
    ZepGm::Reporting->SaveAdWatched(data);
    // Without impression data the record gets the network "NaN", an empty format and no revenue.
    // The Native call is refused with a log line and adds no record.
    ZepGm::Reporting->SaveAdWatched(ZephyrGM::AdFormat::Interstitial);
    ZepGm::Reporting->SaveAdWatched(ZephyrGM::AdFormat::Native);
    EXPECT_TRUE(logs->Contains("Enter a valid AdFormat! Current AdFormat: Native"));
    EXPECT_EQ(Sessions().InterstitialWatched(), 1);
    EXPECT_EQ(platform::Prefs::GetString("gmRawImpressionData"),
              R"({"impressionDataList":[{"n":"net","f":"Rewarded","c":2,"r":0.5},{"n":"NaN","f":"","c":1,"r":0.0}]})");

    // The next report carries them and clears them.
    RunSeconds(1);
    engine().SendAppPause(true);
    ASSERT_TRUE(RunUntil([&] { return NothingPending() && !SentEntryLists().empty(); }));
    // The entry carries the stored text unchanged, as a string.
    EXPECT_EQ(SentEntryLists()[0][0]["i"],
              R"({"impressionDataList":[{"n":"net","f":"Rewarded","c":2,"r":0.5},{"n":"NaN","f":"","c":1,"r":0.0}]})");
    EXPECT_EQ(platform::Prefs::GetString("gmRawImpressionData"), "{}");
    EXPECT_TRUE(Sessions().Impressions().Empty());
}

TEST_F(SessionTest, ARoundedDurationOfZeroWithNothingBankedIsRefused) {
    StartWithDevServer();
    // The elapsed fraction rounds to 0 and the bank holds 0 as well, so there is no whole second
    // to report.
    engine().SendAppPause(true);  // within a fraction of a second of the gate opening
    EXPECT_TRUE(logs->Contains("[ZepGmSessionReporting] : Duration can NOT be lower than 1!"));
    // A few frames give a request the chance to show up before its absence is checked.
    RunFrames(5);
    EXPECT_TRUE(SentEntryLists().empty());
}

TEST_F(SessionTest, LegacyModeSendsTheBankedDurationAndRefusesZero) {
    UseDevServer();
    UseLegacyMode();
    StartRun();
    engine().SendAppPause(true);
    EXPECT_TRUE(logs->Contains("[ZepGmSessionReporting] : Duration can NOT be lower than 1!"));
    engine().SendAppPause(false);
    ZepGm::Reporting->SaveAdWatched(ZephyrGM::AdFormat::RewardedVideo);
    // The refused pause banked nothing, so the report holds just these 8 s.
    RunSeconds(8);
    engine().SendAppPause(true);
    ASSERT_TRUE(RunUntil([&] { return Totals()["legacyReports"] == 1; }));
    auto requests = PlayerRequests("/updateSession");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(Field(requests[0], "duration"), "8");
    EXPECT_EQ(Field(requests[0], "rewardedWatched"), "1");
    // The watch counter starts again from zero once its value has been reported.
    EXPECT_EQ(Sessions().RewardedWatched(), 0);
    EXPECT_EQ(platform::Prefs::GetInt("gmSessionDuration"), 0);
    EXPECT_TRUE(SentEntryLists().empty());
    // No interval loop in legacy mode.
    engine().SendAppPause(false);
    // Long enough to pass a thirty-second mark, where the other mode would have sent an entry.
    RunSeconds(31);
    EXPECT_EQ(PlayerRequests("/updateSession").size(), 1u);
}

TEST_F(SessionTest, FailedConfirmationsKeepBothKeyListsAndRetry) {
    StartWithDevServer();
    Faults({"/updateSessionDataSuccess"}, 500);
    for (int i = 0; i < 2; ++i) {
        RunSeconds(3);
        engine().SendAppPause(true);
        // NothingPending cannot be awaited here, because the accepted keys stay stored as long as
        // their confirmation fails.
        ASSERT_TRUE(RunUntil([&] {
            return platform::Prefs::GetString("gmSentImpressionData") == "{}" && !Sessions().IsUpdateInProgress();
        }));
        RunFrames(3);
        engine().SendAppPause(false);
    }
    auto lists = SentEntryLists();
    ASSERT_EQ(lists.size(), 2u);
    // The second key is appended to the first, so a failed confirmation loses neither.
    EXPECT_EQ(platform::Prefs::GetString("gmUpdatedSessionDataKeys"),
              lists[0][0]["k"].get<std::string>() + "," + lists[1][0]["k"].get<std::string>());
    Healthy();
    ASSERT_TRUE(RunUntil([&] { return NothingPending(); }));
    EXPECT_EQ(Totals()["confirmed"], 2);
}

TEST_F(SessionTest, AFailedReportIsRetriedEveryTenSeconds) {
    StartWithDevServer();
    Faults({"/updateSessionData"}, 500);
    RunSeconds(3);
    engine().SendAppPause(true);
    ASSERT_TRUE(RunUntil([&] { return logs->Contains("ReportSessionForNewMarketing FAILED!"); }));
    const double failed = Now();
    // Pairs of seconds after the failure and attempts expected by then. The first attempt counts
    // as 1, and each retry is bracketed half a second before and after its mark: still 1 at 9.5 s,
    // 2 at 10.5 s.
    for (auto [at, attempts] : {std::pair{9.5, 1u}, {10.5, 2u}, {19.5, 2u}, {20.5, 3u}}) {
        // Waiting is measured from the failure and not from the previous step, so small overruns
        // do not add up.
        RunSeconds(failed + at - Now());
        EXPECT_EQ(SentEntryLists().size(), attempts) << at << " s after the failure";
    }
}

TEST_F(SessionTest, EntryKeysFollowTheServerClockNotTheDevices) {
    ScriptedServer server;
    const auto threeHoursAgo = std::chrono::duration_cast<std::chrono::seconds>(
                                   (std::chrono::system_clock::now() - std::chrono::hours(3)).time_since_epoch())
                                   .count();
    // serverTime is in milliseconds, hence the factor 1000, while keys are in seconds. The player
    // id 94 gives the prefix checked below.
    UseScripted(server, R"({"ServerReturnCode":0,"playerId":94,"gameSettings":"{}","serverTime":)" +
                            std::to_string(threeHoursAgo * 1000) + "}");
    server.Route("/updateSessionData", 200, R"({"ServerReturnCode":0})");
    server.Route("/updateSessionDataSuccess", 200, R"({"ServerReturnCode":0})");
    StartRun();
    RunSeconds(2);
    engine().SendAppPause(true);
    ASSERT_TRUE(RunUntil([&] { return !server.Bodies("/updateSessionDataSuccess").empty(); }));
    const std::string body = server.Bodies("/updateSessionDataSuccess")[0];
    // Takes everything after "keys=" to the end of the body, where the numeric part starts after
    // the three characters "94_".
    const std::string key = body.substr(body.find("keys=") + 5);
    ASSERT_EQ(key.rfind("94_", 0), 0u) << key;
    // A key made from the device clock would be 10800 s away, far outside the tolerance.
    EXPECT_NEAR(std::stoll(key.substr(3)), threeHoursAgo, 10) << key;
}

TEST_F(SessionTest, KeysAcceptedWhileAConfirmationIsInFlightAreConfirmedOnceAfterIt) {
    StartWithDevServer();
    gmdev::FaultOptions slow;
    slow.delayMs = 800;
    slow.paths = {"/updateSessionDataSuccess"};
    SharedDevServer::Get().Server().SetFaults(slow);
    for (int i = 0; i < 2; ++i) {
        RunSeconds(2);
        engine().SendAppPause(true);
        // Waits for the entry to be accepted but not for its confirmation, which the server delays
        // by 800 ms.
        ASSERT_TRUE(RunUntil(
            [&] { return SentEntryLists().size() == static_cast<size_t>(i + 1) && !Sessions().IsUpdateInProgress(); }));
        engine().SendAppPause(false);
    }
    EXPECT_EQ(Confirmations().size(), 1u);  // the first is still on its way
    ASSERT_TRUE(RunUntil([&] { return NothingPending(); }));
    auto lists = SentEntryLists();
    // Each key is confirmed on its own, in the order of acceptance, and none is sent twice.
    EXPECT_THAT(Confirmations(), ::testing::ElementsAre(lists[0][0]["k"], lists[1][0]["k"]));
    EXPECT_EQ(Totals()["confirmed"], 2);
    EXPECT_FALSE(logs->Contains("Coroutine ALREADY exists!"));
}

TEST_F(SessionTest, UnreadableQueuedValuesAreSetAsideAndReportingGoesOn) {
    // A text cut off in the middle of a record, so it cannot be parsed.
    platform::Prefs::SetString("gmSentImpressionData", "{\"impressionDataList\":[{\"k\":");
    // Two well-formed keys with a malformed one and an empty item between them. The two good ones
    // must survive.
    platform::Prefs::SetString("gmUpdatedSessionDataKeys", "7_100,not a key,,7_101");
    // Seconds left from an earlier run are reported without any pause, so the total below is
    // exactly 9.
    platform::Prefs::SetInt("gmSessionDuration", 9);
    StartWithDevServer();
    ASSERT_TRUE(RunUntil([&] { return NothingPending() && !SentEntryLists().empty(); }));
    EXPECT_EQ(platform::Prefs::GetString("gmSentImpressionDataUnreadable"), "{\"impressionDataList\":[{\"k\":");
    EXPECT_EQ(logs->Count("is not readable"), 1u);
    EXPECT_EQ(logs->Count("Session key \"not a key\" in \"gmUpdatedSessionDataKeys\" is malformed and is dropped"), 1u);
    EXPECT_EQ(Totals()["seconds"], 9);
    // The two keys that were already stored add nothing to this player's count. Only the new entry
    // does.
    EXPECT_EQ(Totals()["confirmed"], 1);
    const std::string newKey = SentEntryLists()[0][0]["k"];
    std::vector<std::string> sent;
    // Confirmations() goes by the first key, which here is the stored 7_100, so the request is
    // found by the new key instead.
    for (auto& request : SharedDevServer::Get().Requests("/tracker/updateSessionDataSuccess"))
        if (Field(request, "keys")->find(newKey) != std::string::npos) sent.push_back(*Field(request, "keys"));
    EXPECT_THAT(sent, ::testing::ElementsAre("7_100,7_101," + newKey));
    EXPECT_FALSE(logs->Contains("FAILED"));
}

}  // namespace
}  // namespace backendtest
