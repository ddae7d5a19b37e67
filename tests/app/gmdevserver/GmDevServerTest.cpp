/*
 * Exercises the dev server from the client's side: identity checks, field validation, storage, the
 * request log, the TLS files and the fault switches. A test posts forms through the fixture, looks
 * at the HTTP status and at the ServerReturnCode in the JSON answer, and then reads the report to
 * see what was stored. Requests that carry a playerId need a handshake first, since an unknown id
 * is refused. Status and code are separate signals: a reject fault answers 200 with code 1.
 */
#include "app/gmdevserver/server/GmDevServer.h"

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/gmdevserver/GmDevServerFixture.h"

namespace gmdev {
namespace {

using namespace gmdev::testing;

TEST_F(GmDevServerTest, HandshakeGivesEachDeviceOneStablePlayerId) {
    const Reply first = Send("/initialize", Handshake("device-a"));
    // The transport is checked first, because after a failed connection or TLS handshake the
    // status is just 0, while curl's text gives the cause.
    ASSERT_EQ(first.error, CURLE_OK) << curl_easy_strerror(first.error);
    ASSERT_EQ(first.status, 200);
    const Json answer = first.Parsed();
    EXPECT_EQ(answer.at("ServerReturnCode"), 0);
    const int64_t playerA = answer.at("playerId").get<int64_t>();
    EXPECT_GT(playerA, 0);
    EXPECT_TRUE(answer.at("abTestId").is_number_integer());
    EXPECT_TRUE(answer.at("abTestGroup").is_number_integer());
    EXPECT_EQ(answer.at("qualitySetting"), 10);
    // A lower bound is enough as the time differs from run to run. The value does not fit into 32
    // bits, hence int64_t.
    EXPECT_GT(answer.at("serverTime").get<int64_t>(), 1'700'000'000'000);
    // Both settings travel as JSON texts, not nested objects.
    const Json gameSettings = Json::parse(answer.at("gameSettings").get<std::string>());
    EXPECT_EQ(gameSettings.at("trackProgress"), true);
    EXPECT_TRUE(gameSettings.contains("minClientVersion"));
    const Json settings = Json::parse(answer.at("settings").get<std::string>());
    EXPECT_EQ(settings.at("idfaAuthorizationInterval"), 3);

    // This sends the whole handshake again, so an equal id means that the device was found and not
    // created a second time.
    EXPECT_EQ(PlayerIdOf("device-a"), playerA);
    const int64_t playerB = PlayerIdOf("device-b");
    EXPECT_NE(playerB, playerA);

    // The store outlives the process.
    StartServer();
    // The new server object works on the same data folder, so both devices must get their old ids
    // back.
    EXPECT_EQ(PlayerIdOf("device-a"), playerA);
    EXPECT_EQ(PlayerIdOf("device-b"), playerB);
}

TEST_F(GmDevServerTest, EditedSettingsFilesReachTheNextHandshake) {
    {
        // The inner scope closes the stream, which flushes the file before the handshake is sent.
        std::ofstream out(_options.dataDir / "settings.json", std::ios::trunc);
        out << R"({"idfaAuthorizationInterval": "5"})";
    }
    const Json answer = Send("/initialize", Handshake("device-a")).Parsed();
    // The server was not restarted, so the edited file is picked up while it runs. The space after
    // the colon is gone, which shows that the text was parsed and written anew, and "5" is still a
    // string.
    EXPECT_EQ(answer.at("settings"), R"({"idfaAuthorizationInterval":"5"})");

    {
        std::ofstream out(_options.dataDir / "settings.json", std::ios::trunc);
        out << "[not an object";
    }
    // A settings file that is not valid JSON fails the handshake with 500. That happens before
    // device-b gets a player, so the report still holds device-a alone.
    const Reply broken = Send("/initialize", Handshake("device-b"));
    EXPECT_EQ(broken.status, 500);
    EXPECT_EQ(_server->Report().at("players").size(), 1u) << "no player is made from a failed handshake";
}

TEST_F(GmDevServerTest, CertificateIsTrustedForBothNamesAndItsKeyIsPrivate) {
    struct stat info {};
    ASSERT_EQ(stat((_options.dataDir / "key.pem").c_str(), &info), 0);
    // The mask drops the file type bits. 0600 lets the owner read and write the key and gives
    // group and others nothing.
    EXPECT_EQ(info.st_mode & 0777, 0600);
    EXPECT_TRUE(_server->CertificatePath().is_absolute());

    // libcurl compares the host name with the certificate, so this passes only if localhost is
    // among the names in it.
    const std::string viaName = "https://localhost:" + std::to_string(_server->Port()) + "/tracker/initialize";
    EXPECT_EQ(Post(viaName, _server->CertificatePath(), Handshake("device-a")).status, 200);

    // A restart keeps the certificate a client already trusts.
    std::ifstream before(_server->CertificatePath());
    const std::string pem((std::istreambuf_iterator<char>(before)), {});
    StartServer();
    std::ifstream after(_server->CertificatePath());
    // The files are compared byte for byte; a newly made certificate would differ and break
    // clients that hold the old one.
    EXPECT_EQ(pem, std::string((std::istreambuf_iterator<char>(after)), {}));
}

TEST_F(GmDevServerTest, RequestLogKeepsFieldOrderAndMasksTheSecret) {
    Send("/initialize", Handshake("device-a"));
    const auto lines = RequestLogLines();
    // The log is read while the server is running, so the line has to be in the file by the time
    // the client has its answer.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].at("path"), "/tracker/initialize");
    Fields expected = Handshake("device-a");
    // Index 1 is secretKey, as Base puts it second.
    expected[1].second = "***";
    // The log holds the fields as an array of name and value pairs. A JSON object of this type
    // would sort the names and could not show a repeated one.
    EXPECT_EQ(lines[0].at("fields").get<Fields>(), expected);
    EXPECT_EQ(lines[0].at("headers").at("Content-Type"), "application/x-www-form-urlencoded");

    std::ifstream in(_options.requestLog);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    // Searching the raw text covers the parts of the line that are not compared above, such as the
    // other headers.
    EXPECT_EQ(text.find(GmDevServerOptions::DefaultSecretKey), std::string::npos);
}

TEST_F(GmDevServerTest, RequestsWithoutTheGameIdentityAreRefusedAndNotStored) {
    // Starts from a form that would be accepted and changes one field by index, 1 for secretKey or
    // 2 for gameId, so that a refusal has a single cause.
    const auto handshakeWith = [](size_t field, const char* value) {
        Fields fields = Handshake("x");
        fields[field].second = value;
        return fields;
    };
    const struct {
        const char* name;
        Fields fields;
    } cases[] = {
        {"wrong secret", handshakeWith(1, "inkstride-dev-secreT")},
        {"wrong game id", handshakeWith(2, "1002")},
        {"game id not a number", handshakeWith(2, "1001x")},
        {"no secret", {{"clientApiVersion", "1.2"}, {"gameId", "1001"}, {"deviceId", "x"}}},
    };
    // The value 1001x checks that a number is not accepted with characters left over. All four
    // cases get the same status and code, so the answer's code does not tell which part was wrong.
    for (const auto& testCase : cases) {
        const Reply reply = Send("/initialize", testCase.fields);
        EXPECT_EQ(reply.status, 401) << testCase.name;
        EXPECT_EQ(reply.Parsed().at("ServerReturnCode"), -1) << testCase.name;
    }
    // With appends a second secretKey after the correct one. The answer is 400 for the repeat, not
    // 401 for a wrong secret, so the server does not choose between the two values.
    const Reply twice = Send("/initialize", With(Handshake("x"), {{"secretKey", "other"}}));
    EXPECT_EQ(twice.status, 400) << "a field sent twice is refused";
    // An accepted handshake creates a player, so an empty list shows that none of these forms got
    // that far.
    EXPECT_TRUE(_server->Report().at("players").empty());
}

TEST_F(GmDevServerTest, MalformedFieldsAreRefusedWithTheirName) {
    const int64_t player = PlayerIdOf("device-a");
    // The bad values are an object where an array is due, a negative duration, a flag outside 0 to
    // 1, a price with a decimal comma, a "d" sent as text and a qualitySetting of 11.
    const struct {
        const char* path;
        Fields fields;
        // Code 2 stands for a bad field value and 3 for an unknown player. player + 100 is unknown
        // because just one device has shaken hands, and its progress is a valid empty list, so the
        // id is the sole cause of that refusal.
        int code;
    } cases[] = {
        {"/updatePlayerProgress", With(PlayerBase(player), {{"progress", R"({"ProgressList":[]})"}}), 2},
        {"/updatePlayerProgress",
         With(PlayerBase(player),
              {{"progress", R"([{"stepName":"L001","stepCount":1,"stepDuration":-4,"status":1}])"}}),
         2},
        {"/updatePlayerProgress", With(PlayerBase(player + 100), {{"progress", "[]"}}), 3},
        {"/payment", With(PlayerBase(player), {{"isSubscription", "2"}, {"receipt", "r"}, {"userInitiated", "1"}}), 2},
        {"/payment",
         With(PlayerBase(player),
              {{"isSubscription", "0"}, {"receipt", "r"}, {"price", "1,99"}, {"userInitiated", "1"}}),
         2},
        {"/updateSessionData",
         With(PlayerBase(player), {{"sessionData", R"({"impressionDataList":[{"k":"1_5","d":"30","i":"{}"}]})"}}), 2},
        {"/performance",
         With(Base(), {{"deviceModel", "m"},
                       {"deviceOs", "o"},
                       {"qualitySetting", "11"},
                       {"initialFps", "30"},
                       {"finalFps", "40"}}),
         2},
    };
    for (const auto& testCase : cases) {
        const Reply reply = Send(testCase.path, testCase.fields);
        // Several cases share a path, so the value of the last field is printed to tell them
        // apart.
        EXPECT_EQ(reply.status, 400) << testCase.path << " " << testCase.fields.back().second;
        EXPECT_EQ(reply.Parsed().at("ServerReturnCode"), testCase.code) << testCase.path;
    }
    const Json report = _server->Report();
    // A refused request must leave nothing behind, so the one player that exists still has no
    // progress and no payments.
    EXPECT_EQ(report.at("players").at(0).at("progress").at("count"), 0);
    EXPECT_TRUE(report.at("players").at(0).at("payments").empty());
    EXPECT_TRUE(report.at("performance").empty());
}

TEST_F(GmDevServerTest, SessionEntryWithAKeyAlreadyHeldIsDropped) {
    const int64_t player = PlayerIdOf("device-a");
    const std::string first = std::to_string(player) + "_1700000000";
    const std::string second = std::to_string(player) + "_1700000030";
    // Turns pairs of key and seconds into the JSON text that the sessionData field carries.
    const auto entries = [](const std::vector<std::pair<std::string, int>>& list) {
        Json container{{"impressionDataList", Json::array()}};
        for (const auto& [key, seconds] : list) {
            container["impressionDataList"].push_back({{"k", key}, {"d", seconds}, {"i", "{}"}});
        }
        return container.dump();
    };

    Reply reply = Send("/updateSessionData", With(PlayerBase(player), {{"sessionData", entries({{first, 30}})}}));
    ASSERT_EQ(reply.status, 200) << reply.body;
    // A resend after a lost answer carries the first entry again.
    reply =
        Send("/updateSessionData", With(PlayerBase(player), {{"sessionData", entries({{first, 30}, {second, 15}})}}));
    ASSERT_EQ(reply.status, 200) << reply.body;
    // A known key does not fail the batch: the new entry is stored, and the known one is listed
    // under duplicates.
    EXPECT_EQ(reply.Parsed().at("stored"), Json::array({second}));
    EXPECT_EQ(reply.Parsed().at("duplicates"), Json::array({first}));

    // Keys are confirmed in one comma-separated field, and the form needs no playerId. 9_9 was not
    // sent before; it is reported as unknown and does not stop the other two from being confirmed.
    reply = Send("/updateSessionDataSuccess", With(Base(), {{"keys", first + "," + second + ",9_9"}}));
    ASSERT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(reply.Parsed().at("confirmed"), Json::array({first, second}));
    EXPECT_EQ(reply.Parsed().at("unknown"), Json::array({"9_9"}));

    const Json sessions = _server->Report().at("players").at(0).at("sessions");
    EXPECT_EQ(sessions.at("entries"), 2);
    // 30 + 15 = 45. Counting the resent entry again would give 75.
    EXPECT_EQ(sessions.at("seconds"), 45);
    EXPECT_EQ(sessions.at("confirmed"), 2);
}

TEST_F(GmDevServerTest, ReportHoldsWhatEachPlayerSent) {
    const int64_t playerA = PlayerIdOf("device-a");
    const int64_t playerB = PlayerIdOf("device-b");
    const std::string progress = R"([{"stepName":"GameStart","stepCount":1,"stepDuration":12,"status":1},)"
                                 R"({"stepName":"L001","stepCount":2,"stepDuration":80,"status":0}])";
    // The requests go out in this order, and the report is later read by position, so swapping the
    // two payments would break the checks. The performance form is built from Base alone, as it
    // belongs to no player.
    const std::vector<std::pair<std::string, Fields>> requests{
        {"/updatePlayerProgress", With(PlayerBase(playerA), {{"progress", progress}})},
        {"/updateSession",
         With(PlayerBase(playerA),
              {{"duration", "40"}, {"rewardedWatched", "1"}, {"interstitialWatched", "0"}, {"bannerWatched", "0"}})},
        {"/payment", With(PlayerBase(playerA), {{"isSubscription", "0"},
                                                {"receipt", "receipt-1"},
                                                {"price", "0.99"},
                                                {"currency", "EUR"},
                                                {"userInitiated", "1"}})},
        {"/payment",
         With(PlayerBase(playerA), {{"isSubscription", "1"}, {"receipt", "receipt-2"}, {"userInitiated", "0"}})},
        {"/updatePlayerPushAttributes", With(PlayerBase(playerA), {{"pushToken", "token-a"}})},
        {"/updatePlayerAbTestAttributes", With(PlayerBase(playerA), {{"abTestId", "7"}, {"abTestGroup", "2"}})},
        {"/updatePlayerAdvertiserId", With(PlayerBase(playerB), {{"advertiserId", "ad-b"}})},
        {"/performance", With(Base(), {{"deviceModel", "Desktop"},
                                       {"deviceOs", "Linux"},
                                       {"qualitySetting", "6"},
                                       {"initialFps", "30"},
                                       {"finalFps", "55"}})},
    };
    for (const auto& [path, fields] : requests) {
        const Reply reply = Send(path, fields);
        EXPECT_EQ(reply.status, 200) << path << ": " << reply.body;
        EXPECT_EQ(reply.Parsed().at("ServerReturnCode"), 0) << path;
    }

    // The A/B update is what the player's next handshake answers with.
    const Json again = Send("/initialize", Handshake("device-a")).Parsed();
    EXPECT_EQ(again.at("abTestId"), 7);
    EXPECT_EQ(again.at("abTestGroup"), 2);

    // ReportOf is given the folder and not the server, which is still running, so the effects of
    // the requests must already be readable from the files.
    const Json report = GmDevServer::ReportOf(_options.dataDir);
    // Both names refer into report, which must outlive them. Players stand in handshake order, so
    // device-a is at 0 and device-b at 1.
    const Json& a = report.at("players").at(0);
    const Json& b = report.at("players").at(1);
    EXPECT_EQ(a.at("playerId"), playerA);
    EXPECT_EQ(a.at("progress").at("count"), 2);
    // JSON objects are compared by key and value, so the order of keys does not matter. Index 1 is
    // the second record of the batch, so the records keep the order in which they were sent.
    EXPECT_EQ(a.at("progress").at("records").at(1),
              Json({{"stepName", "L001"}, {"stepCount", 2}, {"stepDuration", 80}, {"status", 0}}));
    EXPECT_EQ(a.at("sessions").at("legacyReports"), 1);
    EXPECT_EQ(a.at("sessions").at("legacySeconds"), 40);
    ASSERT_EQ(a.at("payments").size(), 2u);
    EXPECT_EQ(a.at("payments").at(0).at("price"), "0.99");
    // The second payment was sent without a price. The report shows null and does not leave the
    // key out, otherwise at would throw here.
    EXPECT_TRUE(a.at("payments").at(1).at("price").is_null());
    EXPECT_EQ(a.at("pushTokens"), Json::array({"token-a"}));
    EXPECT_EQ(a.at("abTests"), Json::array({{{"abTestId", 7}, {"abTestGroup", 2}}}));
    EXPECT_EQ(a.at("handshakes"), 2);
    EXPECT_TRUE(b.at("progress").at("records").empty());
    EXPECT_EQ(b.at("advertiserIds"), Json::array({{{"advertiserId", "ad-b"}, {"source", "update"}}}));
    EXPECT_EQ(report.at("performance").at(0).at("qualitySetting"), 6);
}

TEST_F(GmDevServerTest, FaultsApplyOnlyToTheirPaths) {
    const int64_t player = PlayerIdOf("device-a");
    const Fields progress =
        With(PlayerBase(player), {{"progress", R"([{"stepName":"L001","stepCount":1,"stepDuration":5,"status":1}])"}});

    FaultOptions faults;
    faults.failStatus = 503;
    faults.paths = {"/updatePlayerProgress"};
    _server->SetFaults(faults);
    EXPECT_EQ(Send("/updatePlayerProgress", progress).status, 503);
    // The same fault set is still active, but this path is not in its list.
    EXPECT_EQ(Send("/initialize", Handshake("device-a")).status, 200);

    // SetFaults replaces the earlier set, so the 503 on progress ends here. This path is written
    // with the /tracker prefix and the one above without it; both forms match.
    faults = {};
    faults.reject = true;
    faults.paths = {"/tracker/initialize"};
    _server->SetFaults(faults);
    // A reject shows in the body and not in the HTTP status: 200 with code 1 and no playerId. A
    // client that looks at the status alone would miss it.
    const Reply rejected = Send("/initialize", Handshake("device-a"));
    EXPECT_EQ(rejected.status, 200);
    EXPECT_EQ(rejected.Parsed().at("ServerReturnCode"), 1);
    EXPECT_FALSE(rejected.Parsed().contains("playerId"));

    // paths keeps its value from above, so just the kind of fault changes.
    faults.reject = false;
    faults.malformed = true;
    _server->SetFaults(faults);
    const Reply malformed = Send("/initialize", Handshake("device-a"));
    EXPECT_EQ(malformed.status, 200);
    // accept checks the syntax without throwing, while Parsed would end the test with an
    // exception.
    EXPECT_FALSE(Json::accept(malformed.body));
    EXPECT_EQ(Send("/updatePlayerProgress", progress).status, 200);

    // A late answer is still handled first: the client gives up, the record is held.
    faults = {};
    faults.delayMs = 3000;
    faults.paths = {"/updatePlayerProgress"};
    _server->SetFaults(faults);
    // The client waits 200 ms against a delay of 3000 ms, so it ends with a timeout instead of an
    // HTTP answer.
    EXPECT_EQ(Send("/updatePlayerProgress", progress, 200).error, CURLE_OPERATION_TIMEDOUT);
    // The limit of 2000 ms is shorter than the delay, so this passes only if the held answer does
    // not keep other requests waiting.
    EXPECT_EQ(Send("/initialize", Handshake("device-a"), 2000).status, 200);

    // The 503 send adds 0, the send during the malformed fault 1 and the timed-out send 1, which
    // makes 2. The records are equal, but without a requestId they are not taken for repeats.
    EXPECT_EQ(_server->Report().at("players").at(0).at("progress").at("count"), 2)
        << "the faulted send is not stored, the plain and the delayed ones are";

    // An unknown path is refused when the faults are set; a misspelt one would otherwise match
    // nothing and go unnoticed.
    EXPECT_THROW(_server->SetFaults(FaultOptions{.paths = {"/nowhere"}}), std::invalid_argument);
}

}  // namespace
}  // namespace gmdev
