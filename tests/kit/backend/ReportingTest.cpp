/*
 * Runs the reporting calls (payments, push token, A/B test attributes, advertising id) and the
 * tracking authorization against a live local backend. Most tests use the dev server and read back
 * the player record it stored; one uses ScriptedServer to get an answer of its own choosing.
 * Requests are answered over later frames, so a test pumps frames until a callback, a log line or
 * a preference shows the result, and only then counts requests. Faults() makes chosen paths fail
 * and Healthy() ends that. Flags in Prefs record what was already sent and keep later calls from
 * sending it again.
 */
#include <gmock/gmock.h>

#include "kit/backend/ZepGmReporting.h"
#include "tests/kit/backend/ScriptedServer.h"
#include "tests/kit/backend/ServicesFixture.h"

namespace backendtest {
namespace {

using ::testing::ElementsAre;
using ZephyrGM::IDFAAuthorizationStatus;
using ZephyrGM::ZepGm;
using ZephyrGM::ZepGmIDFAController;

class ReportingTest : public ServicesTest {
protected:
    // The backend keeps one payment per receipt, so every payment a test makes has its own.
    static std::string Receipt(const std::string& name) {
        static int serial = 0;
        // The process id keeps test processes apart and the serial keeps calls within one apart:
        // the first call in process 4242 turns "receipt-1" into "receipt-1-4242-1".
        return name + "-" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
    }
};

TEST_F(ReportingTest, APaymentWithoutPriceAndCurrencySendsNeitherField) {
    StartWithDevServer();
    // Empty until the callback runs, which tells "not answered yet" apart from "answered with
    // false".
    std::optional<bool> success;
    std::optional<ZepGm::Parameters> answer;
    ZepGm::Reporting->Payment(false, Receipt("receipt-1"), true, std::nullopt, "",
                              [&](bool ok, const std::optional<ZepGm::Parameters>& a) {
                                  success = ok;
                                  answer = a;
                              });
    // Checked before any frame runs: the payment counts as in progress from the call itself until
    // its answer.
    EXPECT_TRUE(ZepGm::Reporting->IsPaymentInProgress());
    ASSERT_TRUE(RunUntil([&] { return success.has_value(); }));
    EXPECT_TRUE(*success);
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->Contains("paymentId"));
    EXPECT_FALSE(ZepGm::Reporting->IsPaymentInProgress());
    auto requests = PlayerRequests("/payment");
    ASSERT_EQ(requests.size(), 1u);
    // The match is exact, in names and order, so a price or currency sent as an empty field would
    // fail here.
    EXPECT_THAT(FieldNames(requests[0]), ElementsAre("clientApiVersion", "secretKey", "gameId", "playerId",
                                                     "isSubscription", "receipt", "userInitiated"));
    EXPECT_TRUE(logs->Contains("[ZepGm] : Payment APPROVED!"));

    // Without the reset, RunUntil would return at once on the first payment's result.
    success.reset();
    ZepGm::Reporting->Payment(true, Receipt("receipt-2"), false, 0.99, "EUR",
                              [&](bool ok, const auto&) { success = ok; });
    ASSERT_TRUE(RunUntil([&] { return success.has_value(); }));
    auto payments = ServerPlayer()["payments"];
    ASSERT_EQ(payments.size(), 2u);
    // The price 0.99 is stored as text, while a payment sent without one is stored with null.
    EXPECT_EQ(payments[1]["price"], "0.99");
    EXPECT_EQ(payments[1]["currency"], "EUR");
    EXPECT_EQ(payments[1]["isSubscription"], true);
    EXPECT_EQ(payments[0]["price"], nullptr);
}

// Two payments and two A/B test updates start before any frame runs; none may replace or block
// another of its kind.
TEST_F(ReportingTest, CallsStartedInTheSameFrameAreEachSentAndAnsweredOnce) {
    StartWithDevServer();
    std::vector<std::string> payments;
    std::vector<bool> abTests;
    const std::string receipts[] = {Receipt("receipt-a"), Receipt("receipt-b")};
    for (const std::string& receipt : receipts)
        ZepGm::Reporting->Payment(false, receipt, true, std::nullopt, "", [&, receipt](bool ok, const auto&) {
            if (ok) payments.push_back(receipt);
        });
    for (int group : {1, 2})
        ZepGm::Reporting->UpdateAbTestAttributes(7, group, [&](bool ok) { abTests.push_back(ok); });
    EXPECT_FALSE(logs->Contains("Coroutine ALREADY exists!"));
    ASSERT_TRUE(RunUntil([&] { return payments.size() == 2 && abTests.size() == 2; }));
    // Extra frames give a second callback or a repeated request time to appear before the exact
    // counts are checked.
    RunFrames(10);
    EXPECT_THAT(payments, ::testing::UnorderedElementsAre(receipts[0], receipts[1]));
    EXPECT_THAT(abTests, ElementsAre(true, true));
    EXPECT_EQ(PlayerRequests("/payment").size(), 2u);
    EXPECT_EQ(ServerPlayer()["payments"].size(), 2u);
    EXPECT_EQ(PlayerRequests("/updatePlayerAbTestAttributes").size(), 2u);
    EXPECT_FALSE(ZepGm::Reporting->IsPaymentInProgress());
}

TEST_F(ReportingTest, APaymentAnsweredWithAnotherReturnCodeFailsWithTheParsedAnswer) {
    ScriptedServer server;
    UseScripted(server, R"({"ServerReturnCode":0,"playerId":90,"gameSettings":"{}"})");
    // The HTTP status is 200, so only the return code 5 makes this a failure, and the caller still
    // gets the parsed body with the reason.
    server.Route("/payment", 200, R"({"ServerReturnCode":5,"reason":"invalid receipt"})");
    StartRun();
    std::optional<bool> success;
    std::optional<ZepGm::Parameters> answer;
    ZepGm::Reporting->Payment(false, "r", true, std::nullopt, "",
                              [&](bool ok, const std::optional<ZepGm::Parameters>& a) {
                                  success = ok;
                                  answer = a;
                              });
    ASSERT_TRUE(RunUntil([&] { return success.has_value(); }));
    EXPECT_FALSE(*success);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->Find("reason")->AsString(), "invalid receipt");

    success.reset();
    ZepGm::Reporting->Payment(false, "", true, std::nullopt, "", [&](bool ok, const auto& a) {
        success = ok;
        EXPECT_FALSE(a);
    });
    // No frames run in between: an empty receipt is refused inside the call, with false and no
    // answer.
    EXPECT_EQ(success, std::optional<bool>(false));
    EXPECT_TRUE(logs->Contains("[ZepGm] : Receipt is EMPTY!"));
}

TEST_F(ReportingTest, APushTokenGoesOutOnceAndNotAgain) {
    StartWithDevServer();
    Faults({"/updatePlayerPushAttributes"}, 500);
    ZepGm::Reporting->UpdatePushToken("token-1", "onesignal-1");
    ASSERT_TRUE(RunUntil([&] { return logs->Contains("Push Attributes Update FAILED!"); }));
    // The retry times below are measured from the moment the failure was logged, not from the
    // call.
    const double failed = Now();
    // Pairs of seconds after the failure and requests expected by then. They sit half a second
    // either side of the retries at about 10 s and 20 s: one request at 9.5, two at 10.5, still
    // two at 19.5, three at 20.5.
    for (auto [at, attempts] : {std::pair{9.5, 1u}, {10.5, 2u}, {19.5, 2u}, {20.5, 3u}}) {
        // RunSeconds takes a duration, so the time already passed is subtracted; from the probe at
        // 9.5 to the one at 10.5 it runs about 1 s.
        RunSeconds(failed + at - Now());
        EXPECT_EQ(PlayerRequests("/updatePlayerPushAttributes").size(), attempts) << at << " s after the failure";
    }
    Healthy();
    ASSERT_TRUE(RunUntil([&] { return platform::Prefs::GetInt("gmIsPushTokenSent") == 1; }));  // the retry 10 s later
    EXPECT_THAT(ServerPlayer()["pushTokens"], ElementsAre("token-1"));
    // Covers the failed attempts too: each carries the push token, and the second argument of
    // UpdatePushToken is not among the fields.
    for (auto& request : PlayerRequests("/updatePlayerPushAttributes"))
        EXPECT_THAT(FieldNames(request),
                    ElementsAre("clientApiVersion", "secretKey", "gameId", "playerId", "pushToken"));

    // The sent flag does not depend on the token's value: a different token is also held back, and
    // the server keeps only the first.
    ZepGm::Reporting->UpdatePushToken("token-2", "onesignal-2");
    RunFrames(5);
    EXPECT_TRUE(logs->Contains("[ZepGm] [UpdatePushTokenRoutine]: PushToken is ALREADY updated!"));
    EXPECT_EQ(ServerPlayer()["pushTokens"].size(), 1u);
}

TEST_F(ReportingTest, AnAbTestUpdateAnsweredWith500FailsOnceWithoutRetry) {
    StartWithDevServer();
    Faults({"/updatePlayerAbTestAttributes"}, 500);
    std::vector<bool> results;
    ZepGm::Reporting->UpdateAbTestAttributes(7, 1, [&](bool ok) { results.push_back(ok); });
    ASSERT_TRUE(RunUntil([&] { return !results.empty(); }));
    // Longer than the 10 s after which a failed push token is sent again, so a similar retry would
    // show up as a second request.
    RunSeconds(15);
    EXPECT_THAT(results, ElementsAre(false));
    EXPECT_EQ(PlayerRequests("/updatePlayerAbTestAttributes").size(), 1u);
    EXPECT_TRUE(logs->Contains("[ZepGm] : AB Test update FAILED!"));

    Healthy();
    // The same test and group can be sent again after a failure; the failed call leaves nothing
    // behind that blocks it.
    ZepGm::Reporting->UpdateAbTestAttributes(7, 1, [&](bool ok) { results.push_back(ok); });
    ASSERT_TRUE(RunUntil([&] { return results.size() == 2; }));
    EXPECT_TRUE(results[1]);
    EXPECT_EQ(ServerPlayer()["abTests"].back()["abTestId"], 7);
}

TEST_F(ReportingTest, AnAdvertisingIdArrivingAfterTheHandshakeIsReportedAndRetried) {
    StartWithDevServer();
    Faults({"/updatePlayerAdvertiserId"}, 503);
    // The event carries no id, so the id has to be in Prefs before it is raised.
    platform::Prefs::SetString("gmAdvertisingId", "ad-id-1");
    ZephyrGM::ZepGmConfig::AdvertisingIdReceived().Raise();
    ASSERT_TRUE(RunUntil([&] { return logs->Contains("Player Advertising Id could NOT be updated! Retrying..."); }));
    Healthy();
    ASSERT_TRUE(RunUntil([&] { return platform::Prefs::GetInt("gmAdvertisingIdUpdated") == 1; }));
    EXPECT_EQ(ServerPlayer()["advertiserIds"].back()["advertiserId"], "ad-id-1");
    EXPECT_EQ(ServerPlayer()["advertiserIds"].back()["source"], "update");

    // Sent already: a later report sends nothing.
    ZephyrGM::ZepGmConfig::AdvertisingIdReceived().Raise();
    RunFrames(5);
    EXPECT_TRUE(logs->Contains("Advertising Id is ALREADY Sent!"));
    EXPECT_EQ(ServerPlayer()["advertiserIds"].size(), 1u);
}

TEST_F(ReportingTest, TrackingAuthorizationCompletesAtOnceOnThisPlatform) {
    StartWithDevServer();  // the gate action asked, with the remote flag at its default
    EXPECT_TRUE(logs->Contains("[ZepGmIDFAController] : Request Authorization is ONLY avaliable in iOS"));
    EXPECT_EQ(ZepGmIDFAController::AuthorizationStatus(), IDFAAuthorizationStatus::NotNecessary);

    int calls = 0;
    ZepGmIDFAController::TryToInitiateAuthorization(false, false, [&] { ++calls; });
    // The callback has run before the call returns, and ExecuteCallback afterwards must not run it
    // a second time.
    EXPECT_EQ(calls, 1);
    ZepGmIDFAController::ExecuteCallback();
    EXPECT_EQ(calls, 1);

    ZepGmIDFAController::RequestAuthorization(false, false);
    EXPECT_TRUE(ZepGmIDFAController::IDFAAuthorizationRequested());
    // Startup already logged this line, so the test compares counts. The second request must stop
    // before logging because the first is on record.
    const size_t asked = logs->Count("Request Authorization is ONLY avaliable in iOS");
    ZepGmIDFAController::RequestAuthorization(false, false);
    EXPECT_EQ(logs->Count("Request Authorization is ONLY avaliable in iOS"), asked);
}

TEST_F(ReportingTest, RequestAuthorizationDoesNothingWhenDisabledRemotely) {
    const auto file = SharedDevServer::Get().RemoteSettingsFile();
    // Only selects the server; the run starts further down, so the settings file can still be
    // changed before the handshake delivers it.
    UseDevServer();
    // The file is read and written back with two keys changed, so the other remote settings keep
    // their values.
    auto remote = nlohmann::json::parse(std::ifstream(file));
    remote["idfaAuthorizationEnabled"] = false;
    remote["idfaAuthenticationOnInitialize"] = false;
    WriteFile(file, remote.dump());
    StartRun();
    RunFrames(3);
    EXPECT_FALSE(logs->Contains("Request Authorization is ONLY avaliable in iOS"));
    ZepGmIDFAController::RequestAuthorization(false, false);
    // The call left before recording a request, so a later call with the flag enabled is not taken
    // for a repeat.
    EXPECT_FALSE(platform::Prefs::HasKey("idfaAuthorizationRequested"));
}

}  // namespace
}  // namespace backendtest
