/*
 * Checks how the server deals with text that is not valid UTF-8, on the way in and on the way out.
 * The first test sends it in different kinds of field and expects a refusal with nothing stored;
 * the second writes it straight into the SQLite file, past the server's checks, and expects the
 * report to repair it. Both read the result through GmDevServer::ReportOf on the fixture's data
 * directory.
 */
#include <sqlite3.h>

#include <string>

#include <gtest/gtest.h>

#include "app/gm-dev-server/server/GmStore.h"
#include "tests/app/gm-dev-server/GmDevServerFixture.h"

namespace gmdev::testing {
namespace {

// Broken in two ways: C3 opens a two-byte sequence but 28, a plain "(", cannot continue it, and FF
// never occurs in UTF-8.
constexpr const char* InvalidUtf8 = "Desk\xC3\x28top\xFF";

// Works on its own copy, so one handshake serves several cases. The index is a position in the
// fixture's field list, so reordering that list changes which field is tested; at() throws when it
// is out of range.
Fields Replaced(Fields fields, size_t index, std::string value) {
    fields.at(index).second = std::move(value);
    return fields;
}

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
        // The error may echo the bad text, so the body itself must still be valid JSON; asserting
        // it first keeps Parsed() from working on a broken body.
        ASSERT_TRUE(Json::accept(reply.body)) << testCase.what;
        EXPECT_EQ(reply.Parsed().at("ServerReturnCode"), 2) << testCase.what;
    }
    const Json report = GmDevServer::ReportOf(_options.dataDir);
    // Just device-a, created by PlayerIdOf above: the refused handshakes for device-b must not
    // have added a player.
    ASSERT_EQ(report.at("players").size(), 1u);
    EXPECT_TRUE(report.at("players").at(0).at("progress").at("records").empty());
    EXPECT_TRUE(report.at("players").at(0).at("payments").empty());
    EXPECT_TRUE(report.at("players").at(0).at("pushTokens").empty());
}

TEST_F(GmDevServerTest, ReportRepairsTextsAnOlderVersionStored) {
    const int64_t player = PlayerIdOf("device-a");
    // Stops the server so that the test alone has the database file open while it changes it.
    _server.reset();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((_options.dataDir / GmStore::FileName).c_str(), &db), SQLITE_OK);
    // Covers several kinds of bad value: broken text, NULL, a blob with a zero byte, and a receipt
    // cut off after two bytes of a four-byte sequence. The UPDATE has no WHERE because device-a is
    // the one player.
    const std::string sql = std::string("UPDATE players SET device_model = '") + InvalidUtf8 +
                            "', language = NULL, device_os = x'FF00FE'; "
                            "INSERT INTO payments (player_id, is_subscription, receipt, user_initiated, received_at) "
                            "VALUES (" + std::to_string(player) + ", 0, '\xF0\x9F', 1, 0), (" +
                            std::to_string(player) + ", 0, '\xF0\x9F', 1, 0);";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);

    const Json report = GmDevServer::ReportOf(_options.dataDir);
    // dump() throws on invalid UTF-8 by default, so getting past it shows that every string in the
    // report was repaired.
    const std::string text = report.dump();
    const Json& stored = report.at("players").at(0);
    // EF BF BD is U+FFFD. Each bad byte becomes one, and the "(" after C3 survives as a character
    // of its own.
    EXPECT_EQ(stored.at("deviceModel"), "Desk\xEF\xBF\xBD(top\xEF\xBF\xBD");
    EXPECT_EQ(stored.at("lang"), "");
    EXPECT_EQ(stored.at("payments").size(), 2u) << "repeats stored earlier stay as they are";

    // The server still starts on that store and keeps new receipts once.
    StartServer();
    const Fields payment = With(PlayerBase(player), {{"isSubscription", "0"}, {"receipt", "r"}, {"userInitiated", "1"}});
    EXPECT_EQ(Send("/payment", payment).status, 200);
    EXPECT_EQ(Send("/payment", payment).status, 200);
    // The two rows inserted above plus one for "r", although it was sent twice.
    EXPECT_EQ(_server->Report().at("players").at(0).at("payments").size(), 3u);
}

}  // namespace
}  // namespace gmdev::testing
