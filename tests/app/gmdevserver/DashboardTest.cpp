/*
 * Posts game data to a running dev server, reads it back through the dashboard over HTTPS and
 * compares the two. Configure sets the dashboard token before SetUp starts the server. The tests
 * then send data with the fixture's Send and fetch pages with Get, or JSON with Api, which adds
 * the bearer token and parses the body. Each test has a server of its own, so the exact totals
 * hold just what that test sent.
 */
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/gmdevserver/GmDevServerFixture.h"

namespace gmdev::testing {
namespace {

// status stays 0 when no HTTP answer arrived, so a failed transfer shows up as a status mismatch.
// headers holds the raw header lines joined into one string, line ends included.
struct Page {
    long status = 0;
    std::string body;
    std::string headers;

    // Throws when the body is not JSON, an empty body included, and that fails the test.
    Json Parsed() const { return Json::parse(body); }
};

class DashboardTest : public GmDevServerTest {
protected:
    // SetUp calls this before it builds the server, which is given the options at construction; a
    // later change would need another StartServer.
    void Configure(GmDevServerOptions& options) override { options.dashboardToken = Token; }

    // Hides the fixture's static Base inside this class. PlayerBase and Handshake belong to the
    // fixture and still take their form fields from the hidden one.
    std::string Base() const { return "https://127.0.0.1:" + std::to_string(_server->Port()); }

    // Redirects are not followed, which is libcurl's default, so a test sees the 303 itself and
    // the headers that came with it.
    Page Get(const std::string& path, const std::vector<std::string>& headers = {}) {
        CURL* curl = curl_easy_init();
        curl_slist* list = nullptr;
        for (const auto& header : headers) list = curl_slist_append(list, header.c_str());
        Page page;
        const std::string url = Base() + path;
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_CAINFO, _server->CertificatePath().c_str());
        // libcurl keeps just the pointer, so the list is freed after the transfer. Without headers
        // the list is null, which adds none.
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 5000L);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, CollectReply);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &page.body);
        // libcurl hands over header lines one at a time with their CRLF, so the body collector can
        // gather them as well.
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, CollectReply);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, &page.headers);
        curl_easy_perform(curl);
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &page.status);
        curl_slist_free_all(list);
        curl_easy_cleanup(curl);
        return page;
    }

    Json Api(const std::string& resource) {
        const Page page = Get("/dashboard/api/" + resource, {"Authorization: Bearer " + std::string(Token)});
        // EXPECT and not ASSERT, because a failing ASSERT returns without a value and does not
        // compile in a function that returns Json.
        EXPECT_EQ(page.status, 200) << resource << ": " << page.body;
        return page.Parsed();
    }

    // A failed ASSERT leaves this helper alone; the calling test goes on.
    void SendProgress(int64_t player, const Json& records) {
        const Reply reply = Send("/updatePlayerProgress", With(PlayerBase(player), {{"progress", records.dump()}}));
        ASSERT_EQ(reply.status, 200) << reply.body;
    }

    // Entries are pairs of time and seconds. The key joins player and time: for player 7, {1000,
    // 30} is sent as "7_1000" with "d" 30. The container is dumped to text because a form field
    // carries a string.
    void SendSessions(int64_t player, const std::vector<std::pair<int64_t, int>>& entries) {
        Json container{{"impressionDataList", Json::array()}};
        for (const auto& [at, seconds] : entries) {
            container["impressionDataList"].push_back(
                {{"k", std::to_string(player) + "_" + std::to_string(at)}, {"d", seconds}, {"i", "{}"}});
        }
        const Reply reply = Send("/updateSessionData", With(PlayerBase(player), {{"sessionData", container.dump()}}));
        ASSERT_EQ(reply.status, 200) << reply.body;
    }

    static constexpr const char* Token = "test-dashboard-token-0123456789";
};

// Builds a record that stands for one attempt. The funnel counts status 0 as a loss and status 1
// as none.
Json Attempt(const char* step, int status, int seconds) {
    return {{"stepName", step}, {"stepCount", 1}, {"stepDuration", seconds}, {"status", status}};
}

TEST_F(DashboardTest, EveryPathNeedsTheTokenWhichMovesIntoAStrictCookie) {
    // Each path is tried without a cookie and with a wrong one. No player exists yet, so 401
    // instead of 404 for players/1 shows that the token is checked before the lookup.
    for (const char* path : {"/dashboard", "/dashboard/", "/dashboard/dashboard.js", "/dashboard/api/totals",
                             "/dashboard/api/players/1", "/dashboard?token=wrong"}) {
        EXPECT_EQ(Get(path).status, 401) << path;
        EXPECT_EQ(Get(path, {"Cookie: gmdev_dashboard=wrong"}).status, 401) << path;
    }
    EXPECT_EQ(_server->DashboardUrl(), Base() + "/dashboard?token=" + Token);

    const Page entry = Get("/dashboard?token=" + std::string(Token));
    EXPECT_EQ(entry.status, 303);
    // The \r\n pins the end of the target, so the redirect must have dropped the token from the
    // address.
    EXPECT_NE(entry.headers.find("Location: /dashboard\r\n"), std::string::npos) << entry.headers;
    EXPECT_NE(entry.headers.find("Set-Cookie: gmdev_dashboard=" + std::string(Token) +
                                 "; Path=/dashboard; HttpOnly; Secure; SameSite=Strict"),
              std::string::npos)
        << entry.headers;

    // The leading other=1 makes the server find its cookie by name among several.
    const std::string cookie = "Cookie: other=1; gmdev_dashboard=" + std::string(Token);
    const Page page = Get("/dashboard", {cookie});
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("<canvas id=\"funnel-chart\">"), std::string::npos);
    EXPECT_NE(page.headers.find("Content-Security-Policy: default-src 'none'; script-src 'self'"), std::string::npos);
    EXPECT_EQ(Get("/dashboard/dashboard.js", {cookie}).status, 200);
    // With a valid cookie an unknown resource is 404, no longer 401.
    EXPECT_EQ(Get("/dashboard/api/nothing", {cookie}).status, 404);

    // The token reaches neither the request log nor the list of requests.
    Send("/initialize", Handshake("device-a"));
    std::ifstream log(_options.requestLog);
    const std::string logged((std::istreambuf_iterator<char>(log)), {});
    EXPECT_EQ(logged.find(Token), std::string::npos);
    EXPECT_EQ(logged.find("/dashboard"), std::string::npos);
    EXPECT_EQ(Api("requests").dump().find(Token), std::string::npos);
}

TEST_F(DashboardTest, FunnelAndTotalsFollowTheProgressRecords) {
    const int64_t first = PlayerIdOf("device-a");
    const int64_t second = PlayerIdOf("device-b");
    // Level 1 gets three attempts with two losses here and one win from the second player: 4
    // attempts, 2 losses, rate 0.5. GameStart and Lx name no level and stay out of the funnel.
    SendProgress(first, Json::array({Attempt("GameStart", 1, 3), Attempt("L001", 0, 40), Attempt("L001", 0, 30),
                                     Attempt("L001", 1, 20), Attempt("L002", 1, 50)}));
    SendProgress(second, Json::array({Attempt("L001", 1, 25), Attempt("Lx", 0, 9)}));
    // L2 and L002 are both level 2. A stepCount of 3 counts as three attempts, lost ones here, so
    // level 2 has 1 + 3 = 4 attempts and 3 losses, rate 0.75.
    SendProgress(second, Json::array({{{"stepName", "L2"}, {"stepCount", 3}, {"stepDuration", 90}, {"status", 0}}}));

    const Json funnel = Api("funnel");
    ASSERT_EQ(funnel.size(), 2u) << funnel.dump();
    const struct { int level, players, attempts, losses; } expected[] = {{1, 2, 4, 2}, {2, 2, 4, 3}};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(funnel[i].at("level"), expected[i].level);
        EXPECT_EQ(funnel[i].at("players"), expected[i].players) << "level " << expected[i].level;
        EXPECT_EQ(funnel[i].at("attempts"), expected[i].attempts) << "level " << expected[i].level;
        EXPECT_EQ(funnel[i].at("losses"), expected[i].losses) << "level " << expected[i].level;
        EXPECT_DOUBLE_EQ(funnel[i].at("lossRate").get<double>(),
                         static_cast<double>(expected[i].losses) / expected[i].attempts);
    }

    const Json players = Api("players");
    ASSERT_EQ(players.size(), 2u);
    for (const Json& player : players) EXPECT_EQ(player.at("highestLevel"), 2) << player.dump();
    const Json totals = Api("totals");
    EXPECT_EQ(totals.at("players"), 2);
    // Records are counted as sent, whatever their stepCount or name: 5 + 2 + 1 = 8.
    EXPECT_EQ(totals.at("progressRecords"), 8);
    EXPECT_EQ(totals.at("handshakes"), 2);
}

TEST_F(DashboardTest, ReportsCloseTogetherMakeOneSession) {
    const int64_t player = PlayerIdOf("device-a");
    // Every 30 s for two minutes, then again after a long pause, once.
    SendSessions(player, {{1000, 30}, {1030, 30}, {1060, 30}, {1090, 30}, {5000, 20}});
    // This report gives a duration but no time, so it cannot be joined to other entries and counts
    // as a session by itself.
    const Reply legacy = Send(
        "/updateSession",
        With(PlayerBase(player),
             {{"duration", "400"}, {"rewardedWatched", "0"}, {"interstitialWatched", "0"}, {"bannerWatched", "0"}}));
    ASSERT_EQ(legacy.status, 200);

    const Json sessions = Api("sessions");
    // The four entries 30 s apart merge into one session of 120 s, the 20 s entry stands alone
    // after the gap, and the legacy report is the third.
    EXPECT_EQ(sessions.at("count"), 3);
    std::vector<int64_t> counts;
    // Empty buckets are listed too, so the position of a count tells its range of lengths.
    for (const Json& bucket : sessions.at("histogram")) counts.push_back(bucket.at("sessions"));
    // 20 s, 2 min and the legacy 400 s.
    EXPECT_EQ(counts, (std::vector<int64_t>{1, 0, 0, 1, 1, 0, 0})) << sessions.dump();
    const Json totals = Api("totals");
    EXPECT_EQ(totals.at("sessions"), 3);
    // 120 + 20 + 400 = 540. The report's seconds cover the 140 from session entries, so the legacy
    // 400 is added for the comparison.
    EXPECT_EQ(totals.at("playSeconds"), 540);
    EXPECT_EQ(totals.at("playSeconds"),
              _server->Report().at("players").at(0).at("sessions").at("seconds").get<int>() + 400);
}

TEST_F(DashboardTest, RequestsShowTheirStatusAndTheFaultSwitchesThatShapedThem) {
    const int64_t player = PlayerIdOf("device-a");
    FaultOptions faults;
    faults.failStatus = 503;
    faults.paths = {"/updatePlayerProgress"};
    _server->SetFaults(faults);
    Send("/updatePlayerProgress", With(PlayerBase(player), {{"progress", "[]"}}));
    // This path is not in the fault's list, so the 400 comes from the server's own check of
    // isSubscription.
    Send("/payment", With(PlayerBase(player), {{"isSubscription", "2"}}));

    const Json answer = Api("requests");
    EXPECT_EQ(answer.at("server").at("faults").at("failStatus"), 503);
    const Json& requests = answer.at("requests");
    // The newest request comes first: payment, progress, then the handshake made by PlayerIdOf.
    // Dashboard requests are not listed.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].at("path"), "/tracker/payment");
    EXPECT_EQ(requests[0].at("status"), 400);
    EXPECT_EQ(requests[0].at("returnCode"), 2);
    EXPECT_EQ(requests[0].at("note"), "field \"isSubscription\" must be a whole number from 0 to 1");
    EXPECT_EQ(requests[1].at("status"), 503);
    EXPECT_EQ(requests[1].at("faults"), Json::array({"failStatus 503"}));
    EXPECT_EQ(requests[1].at("playerId"), player);
    EXPECT_EQ(requests[2].at("path"), "/tracker/initialize");
    EXPECT_EQ(requests[2].at("playerId"), player) << "the id the handshake handed out";

    const Json history = Api("players/" + std::to_string(player));
    EXPECT_EQ(history.at("requests").size(), 3u);
    // Api expects a 200, so the missing player is asked for with Get.
    EXPECT_EQ(Get("/dashboard/api/players/999", {"Authorization: Bearer " + std::string(Token)}).status, 404);
}

}  // namespace
}  // namespace gmdev::testing
