/*
 * Puts the server under clients that misbehave: invalid UTF-8, oversized bodies and heads, stalled
 * requests and idle connections, along with a second server on a taken port. Well-formed requests
 * go through the fixture's Send, while RawClient writes bytes by hand where a request must be
 * malformed or unfinished. Tests that could harm the server end with, or include, an ordinary
 * handshake that must still get 200, so they check both the refusal and that others are still
 * served.
 */
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/gmdevserver/server/GmStore.h"
#include "tests/app/gmdevserver/GmDevServerFixture.h"
#include "tests/app/gmdevserver/RawClient.h"

namespace gmdev::testing {
namespace {

// C3 announces a continuation byte but is followed by "(", and FF is not allowed anywhere in
// UTF-8, so there are two separate errors to detect.
constexpr const char* InvalidUtf8 = "Desk\xC3\x28top\xFF";

// Takes the fields by value, leaving the caller's handshake intact for the next case. The index
// depends on the order in which the fixture lists the fields.
Fields Replaced(Fields fields, size_t index, std::string value) {
    fields.at(index).second = std::move(value);
    return fields;
}

// A progress payload of at least bytes bytes.
std::string ProgressOfSize(size_t bytes) {
    // The record is 62 characters, so each one adds 63 with its bracket or comma: 300,000 bytes
    // take 4,762 records.
    const std::string record = R"({"stepName":"L001","stepCount":1,"stepDuration":30,"status":1})";
    std::string records = "[" + record;
    while (records.size() < bytes) records += "," + record;
    return records + "]";
}

// Leaves out the blank line that ends a head, so callers can add it or stop short of it.
// "Connection: close" asks the server to close after answering, which is what ReadUntilClosed
// waits for.
std::string RequestHead(const std::vector<std::string>& headers) {
    std::string head = "POST /tracker/initialize HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    for (const auto& header : headers) head += header + "\r\n";
    return head;
}

// An answer without a line break is returned whole, since find gives npos; an empty answer
// therefore fails the comparison instead of throwing.
std::string StatusLineOf(const std::string& answer) { return answer.substr(0, answer.find("\r\n")); }

TEST_F(GmDevServerTest, InvalidUtf8InAnyFieldIsRefusedAndNeverStored) {
    const int64_t player = PlayerIdOf("device-a");
    const Fields handshake = Handshake("device-b");
    const struct {
        const char* what;
        const char* path;
        Fields fields;
    } cases[] = {
        {"a stored text", "/initialize", Replaced(handshake, 9, InvalidUtf8)},
        {"a text echoed in the error", "/initialize", Replaced(handshake, 0, InvalidUtf8)},
        {"a field name", "/initialize", With(handshake, {{InvalidUtf8, "1"}})},
        {"a JSON field", "/updatePlayerProgress",
         With(PlayerBase(player), {{"progress", std::string(R"([{"stepName":")") + InvalidUtf8 +
                                                    R"(","stepCount":1,"stepDuration":5,"status":1}])"}})},
        {"a receipt", "/payment",
         With(PlayerBase(player), {{"isSubscription", "0"}, {"receipt", InvalidUtf8}, {"userInitiated", "1"}})},
        {"a push token", "/updatePlayerPushAttributes", With(PlayerBase(player), {{"pushToken", InvalidUtf8}})},
    };
    for (const auto& testCase : cases) {
        const Reply reply = Send(testCase.path, testCase.fields);
        EXPECT_EQ(reply.status, 400) << testCase.what << ": " << reply.body;
        // One case has its bad text echoed in the error, so the reply must be shown to be valid
        // JSON before it is parsed.
        ASSERT_TRUE(Json::accept(reply.body)) << testCase.what;
        EXPECT_EQ(reply.Parsed().at("ServerReturnCode"), 2) << testCase.what;
    }
    const Json report = GmDevServer::ReportOf(_options.dataDir);
    // The one player is device-a; a second would mean that a refused device-b handshake had been
    // stored.
    ASSERT_EQ(report.at("players").size(), 1u);
    EXPECT_TRUE(report.at("players").at(0).at("progress").at("records").empty());
    EXPECT_TRUE(report.at("players").at(0).at("payments").empty());
    EXPECT_TRUE(report.at("players").at(0).at("pushTokens").empty());
}

TEST_F(GmDevServerTest, ReportRepairsTextsAnOlderVersionStored) {
    const int64_t player = PlayerIdOf("device-a");
    // The server has to let go of the database before the test edits it directly.
    _server.reset();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((_options.dataDir / GmStore::FileName).c_str(), &db), SQLITE_OK);
    // Plants broken text, a NULL, a blob and two identical receipts that end in the middle of a
    // character. InvalidUtf8 contains no quote, so it can stand inside the SQL literal.
    const std::string sql = std::string("UPDATE players SET device_model = '") + InvalidUtf8 +
                            "', language = NULL, device_os = x'FF00FE'; "
                            "INSERT INTO payments (player_id, is_subscription, receipt, user_initiated, received_at) "
                            "VALUES (" +
                            std::to_string(player) + ", 0, '\xF0\x9F', 1, 0), (" + std::to_string(player) +
                            ", 0, '\xF0\x9F', 1, 0);";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);

    const Json report = GmDevServer::ReportOf(_options.dataDir);
    // Serialising throws on invalid UTF-8 by default, so this line also covers device_os, which
    // has no expectation of its own.
    const std::string text = report.dump();
    const Json& stored = report.at("players").at(0);
    EXPECT_EQ(stored.at("deviceModel"), "Desk\xEF\xBF\xBD(top\xEF\xBF\xBD");
    EXPECT_EQ(stored.at("lang"), "");
    EXPECT_EQ(stored.at("payments").size(), 2u) << "repeats stored earlier stay as they are";

    // The server still starts on that store and keeps new receipts once.
    StartServer();
    const Fields payment =
        With(PlayerBase(player), {{"isSubscription", "0"}, {"receipt", "r"}, {"userInitiated", "1"}});
    EXPECT_EQ(Send("/payment", payment).status, 200);
    EXPECT_EQ(Send("/payment", payment).status, 200);
    // Two planted rows plus a single one for "r": the second sending of that receipt adds nothing.
    EXPECT_EQ(_server->Report().at("players").at(0).at("payments").size(), 3u);
}

TEST_F(GmDevServerTest, FormBodiesUpToTheLimitAreReadAndLargerOnesRefusedInTheLog) {
    const int64_t player = PlayerIdOf("device-a");
    const Reply large =
        Send("/updatePlayerProgress", With(PlayerBase(player), {{"progress", ProgressOfSize(300'000)}}));
    EXPECT_EQ(large.status, 200) << large.body;
    // About 4,762 records are sent, so a count above 1000 shows that the large body was read and
    // not cut short early.
    EXPECT_GT(large.Parsed().at("stored").get<int>(), 1000);

    // The progress value alone reaches the limit, and the player's fields added to it push the
    // body over.
    const Reply tooLarge = Send("/updatePlayerProgress",
                                With(PlayerBase(player), {{"progress", ProgressOfSize(_options.limits.maxBodyBytes)}}));
    EXPECT_EQ(tooLarge.status, 413);
    EXPECT_EQ(tooLarge.Parsed().at("ServerReturnCode"), 2);
    const auto lines = RequestLogLines();
    ASSERT_FALSE(lines.empty());
    // back() is the refused request just as long as nothing else is sent first, so the log is read
    // before the next Send.
    EXPECT_EQ(lines.back().at("path"), "/tracker/updatePlayerProgress");
    EXPECT_TRUE(lines.back().at("fields").is_null());
    EXPECT_EQ(lines.back().at("refused"), "the body is larger than 1048576 bytes");

    // The connection that carried it is closed, not the server.
    EXPECT_EQ(Send("/initialize", Handshake("device-a")).status, 200);
}

TEST_F(GmDevServerTest, ASecondServerOnAPortInUseFailsWithPortInUse) {
    GmDevServerOptions second = _options;
    second.port = _server->Port();
    // Its own data directory leaves the port as the one thing the two servers share, so the
    // failure cannot come from the store.
    second.dataDir = _dir / "second";
    GmDevServer server(second);
    try {
        server.Start();
        FAIL() << "the second server started on port " << second.port;
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("port in use"), std::string::npos) << error.what();
    }
    EXPECT_EQ(Send("/initialize", Handshake("device-a")).status, 200);
}

TEST_F(GmDevServerTest, HeadsPastTheLimitsAreAnswered431) {
    const std::string form = "clientApiVersion=1.2";
    const auto request = [&](std::vector<std::string> headers) {
        // The same form goes with every head, with a matching Content-Length, so the generated
        // fields are what differs between the cases.
        headers.push_back("Content-Type: application/x-www-form-urlencoded");
        headers.push_back("Content-Length: " + std::to_string(form.size()));
        return RequestHead(headers) + "\r\n" + form;
    };
    const auto many = [](size_t count, size_t valueBytes) {
        std::vector<std::string> headers;
        for (size_t i = 0; i < count; ++i)
            headers.push_back("X-Field-" + std::to_string(i) + ": " + std::string(valueBytes, 'v'));
        return headers;
    };
    // Each case is meant to pass one limit. RequestHead and the lambda add four fields, so the
    // first has 94 and the second 105. The single 9000-byte field makes a smaller head than the
    // accepted case, about 10 KB, so its own length must be the reason; 40 fields of 1000 bytes
    // stay low in number but exceed 40,000 bytes together.
    const struct {
        const char* what;
        std::string request;
        const char* statusLine;
    } cases[] = {
        // The secret key is missing, so the server itself answers: the head was read.
        {"within the limits", request(many(90, 100)), "HTTP/1.1 401 Unauthorized"},
        {"too many fields", request(many(101, 1)), "HTTP/1.1 431 Request Header Fields Too Large"},
        {"100k fields", request(many(100'000, 1)), "HTTP/1.1 431 Request Header Fields Too Large"},
        {"one long field", request(many(1, 9000)), "HTTP/1.1 431 Request Header Fields Too Large"},
        {"too many bytes", request(many(40, 1000)), "HTTP/1.1 431 Request Header Fields Too Large"},
    };
    for (const auto& testCase : cases) {
        RawClient client(_server->Port());
        ASSERT_TRUE(client.StartTls()) << testCase.what;
        client.Send(testCase.request);
        client.FinishSending();
        const std::string answer = client.ReadUntilClosed(10'000);
        EXPECT_EQ(StatusLineOf(answer), testCase.statusLine) << testCase.what;
    }
    EXPECT_EQ(Send("/initialize", Handshake("device-a")).status, 200);
}

// Short deadlines, so the tests see slow clients cut off.
class SlowClientTest : public GmDevServerTest {
protected:
    // The fixture's hook for changing options; 400 ms is short enough for the polling below to
    // outlast it many times over.
    void Configure(GmDevServerOptions& options) override { options.limits.requestDeadlineMs = 400; }
};

TEST_F(SlowClientTest, SlowClientsAreCutOffAtTheDeadlineWhileOthersAreServed) {
    const std::string head = RequestHead({"Content-Type: application/x-www-form-urlencoded", "Content-Length: 500"});
    // None of these can be completed by the single bytes sent later, at most 50 per client: the
    // TLS record wants 257, the head never gets its blank line, and the body has 20 of its 500
    // bytes.
    const struct {
        const char* phase;
        bool tls;
        std::string sentFirst;
    } phases[] = {
        // The header of a TLS record whose 257 bytes never all come.
        {"before the handshake", false, "\x16\x03\x01\x01\x01"},
        {"in the head", true, "POST /tracker/initialize HTTP/1.1\r\n"},
        {"in the body", true, head + "\r\nclientApiVersion=1.2"},
    };
    for (const auto& phase : phases) {
        std::vector<std::unique_ptr<RawClient>> slow;
        for (int i = 0; i < 20; ++i) {
            slow.push_back(std::make_unique<RawClient>(_server->Port()));
            ASSERT_TRUE(slow.back()->IsConnected());
            if (phase.tls) {
                ASSERT_TRUE(slow.back()->StartTls()) << phase.phase;
            }
            slow.back()->Send(phase.sentFirst);
        }
        // Sent while all 20 slow clients are connected, so it fails if they block the server.
        EXPECT_EQ(Send("/initialize", Handshake("device-a"), 2000).status, 200) << phase.phase;

        // A byte now and then never extends the deadline.
        size_t closed = 0;
        // Every round may wait 5 ms for each of 20 clients, so 50 rounds allow up to about 5
        // seconds against a deadline of 400 ms. The count starts afresh each round, because it
        // tells how many are closed now, not how many closures were seen.
        for (int round = 0; round < 50 && closed < slow.size(); ++round) {
            closed = 0;
            for (auto& client : slow) {
                client->Send("x");
                if (client->ClosedWithin(5)) ++closed;
            }
        }
        EXPECT_EQ(closed, slow.size()) << phase.phase;
    }
}

// The 150 connections send nothing, not even a handshake, and stay open until the test ends. Three
// requests in a row must still be answered, which a server tying up a worker for each open
// connection could not ensure.
TEST_F(GmDevServerTest, IdleConnectionsDoNotHoldUpOthers) {
    std::vector<std::unique_ptr<RawClient>> idle;
    for (int i = 0; i < 150; ++i) {
        idle.push_back(std::make_unique<RawClient>(_server->Port()));
        ASSERT_TRUE(idle.back()->IsConnected());
    }
    for (int i = 0; i < 3; ++i) {
        const Reply reply = Send("/initialize", Handshake("device-a"), 2000);
        EXPECT_EQ(reply.status, 200) << curl_easy_strerror(reply.error);
    }
}

}  // namespace
}  // namespace gmdev::testing
