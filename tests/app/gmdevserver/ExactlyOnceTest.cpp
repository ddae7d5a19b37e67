/*
 * Checks that a client which resends after a lost answer does not get its data stored twice. A
 * progress batch is recognised by its player and requestId, a payment by its receipt, and a repeat
 * gets the first answer again word for word. The tests send through the fixture and then count the
 * stored records in the server's report, where players stand in the order of their first
 * handshake.
 */
#include <string>

#include <gtest/gtest.h>

#include "tests/app/gmdevserver/GmDevServerFixture.h"

namespace gmdev::testing {
namespace {

Json Record(const std::string& stepName, int duration) {
    return {{"stepName", stepName}, {"stepCount", 1}, {"stepDuration", duration}, {"status", 1}};
}

class ExactlyOnceTest : public GmDevServerTest {
protected:
    // A null requestId leaves the field out, while an empty string sends the field with an empty
    // value. The server stores the first and refuses the second.
    Reply SendProgress(int64_t player, const Json& records, const char* requestId = nullptr) {
        Fields fields = With(PlayerBase(player), {{"progress", records.dump()}});
        if (requestId) fields.emplace_back("requestId", requestId);
        return Send("/updatePlayerProgress", fields);
    }

    // player is a position in the report, not a player id: 0 is the first device that shook hands.
    // The records are returned as a copy because the report is a temporary.
    Json ProgressOf(size_t player) { return _server->Report().at("players").at(player).at("progress").at("records"); }
};

TEST_F(ExactlyOnceTest, AProgressBatchIsStoredOncePerRequestId) {
    const int64_t player = PlayerIdOf("device-a");
    const Json batch = Json::array({Record("L001", 40), Record("L002", 35)});

    const Reply first = SendProgress(player, batch, "batch-1");
    ASSERT_EQ(first.status, 200) << first.body;
    EXPECT_EQ(first.Parsed().at("stored"), 2);
    // The answer was lost twice; the client sends the same batch again.
    for (int repeat = 0; repeat < 2; ++repeat) {
        const Reply again = SendProgress(player, batch, "batch-1");
        EXPECT_EQ(again.status, 200);
        // The repeat still says that 2 were stored though it adds nothing, so a client can treat
        // it like the lost answer.
        EXPECT_EQ(again.body, first.body);
    }
    EXPECT_EQ(ProgressOf(0).size(), 2u);

    // A new id is a new batch, and ids belong to their player.
    EXPECT_EQ(SendProgress(player, Json::array({Record("L003", 30)}), "batch-2").status, 200);
    const int64_t other = PlayerIdOf("device-b");
    // The same id and batch from another player are stored: that player holds 2 records, and the
    // first holds 2 + 1 = 3.
    EXPECT_EQ(SendProgress(other, batch, "batch-1").status, 200);
    EXPECT_EQ(ProgressOf(0).size(), 3u);
    EXPECT_EQ(ProgressOf(1).size(), 2u);
    // The store remembers the ids across restarts.
    StartServer();
    EXPECT_EQ(SendProgress(player, batch, "batch-1").body, first.body);
    EXPECT_EQ(ProgressOf(0).size(), 3u);
}

TEST_F(ExactlyOnceTest, ProgressWithoutARequestIdIsStoredEachTime) {
    const int64_t player = PlayerIdOf("device-a");
    const Json batch = Json::array({Record("L001", 40)});
    EXPECT_EQ(SendProgress(player, batch).status, 200);
    EXPECT_EQ(SendProgress(player, batch).status, 200);
    EXPECT_EQ(ProgressOf(0).size(), 2u);

    // An empty id and one of well over a hundred characters are both refused, and neither request
    // stores its batch.
    for (const char* badId : {"",
                              "x123456789x123456789x123456789x123456789x123456789x123456789x123456789"
                              "x123456789x123456789x123456789x123456789x123456789x123456789"}) {
        EXPECT_EQ(SendProgress(player, batch, badId).status, 400) << badId;
    }
    EXPECT_EQ(ProgressOf(0).size(), 2u);
}

TEST_F(ExactlyOnceTest, APaymentIsStoredOncePerReceipt) {
    const int64_t player = PlayerIdOf("device-a");
    const Fields payment = With(PlayerBase(player), {{"isSubscription", "0"},
                                                     {"receipt", "receipt-1"},
                                                     {"price", "0.99"},
                                                     {"currency", "EUR"},
                                                     {"userInitiated", "1"}});
    const Reply first = Send("/payment", payment);
    ASSERT_EQ(first.status, 200) << first.body;
    // No requestId is sent here; the repeated receipt is enough to get the first answer back.
    for (int repeat = 0; repeat < 2; ++repeat) EXPECT_EQ(Send("/payment", payment).body, first.body);

    // Someone else's copy of the receipt is refused.
    const int64_t other = PlayerIdOf("device-b");
    Fields stolen = payment;
    // Index 3 is playerId: Base supplies the first three fields and PlayerBase adds this one after
    // them.
    stolen[3].second = std::to_string(other);
    const Reply refused = Send("/payment", stolen);
    EXPECT_EQ(refused.status, 409);
    EXPECT_EQ(refused.Parsed().at("ServerReturnCode"), 5);

    const Json report = _server->Report();
    EXPECT_EQ(report.at("players").at(0).at("payments").size(), 1u);
    EXPECT_TRUE(report.at("players").at(1).at("payments").empty());
}

}  // namespace
}  // namespace gmdev::testing
