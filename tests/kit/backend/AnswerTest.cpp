// Handshake answers the dev server never gives, from a scripted HTTPS server on loopback.
#include <gmock/gmock.h>

#include "kit/backend/ZepGm.h"
#include "kit/backend/ZepGmConfig.h"
#include "kit/runtime/InternetConnectionController.h"
#include "tests/kit/backend/BackendFixture.h"
#include "tests/kit/backend/ScriptedServer.h"

namespace backendtest {
namespace {

using ZephyrGM::ZepGm;
using Status = ZephyrGM::ZepGm::InitializationStatus;
namespace chrono = std::chrono;

// Points the backend at the scripted server and prepares a config. Its test id 4 and group 1
// differ from the values the answers carry, so a test can tell a kept value from an overwritten
// one.
class AnswerTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        ASSERT_TRUE(Server().Running());
        ZephyrGM::GmSettings settings;
        settings.TrackerUrl = Server().BaseUrl();
        // The server's own certificate serves as the CA bundle, so the TLS check can accept a
        // server on loopback.
        settings.CaBundle = Server().CertificatePath();
        ASSERT_TRUE(ZephyrGM::ApplySettings(settings));
        ZephyrUtils::InternetConnectionController::Initialize();
        config = std::make_shared<ZephyrGM::ZepGmConfig>(1001, "scripted-secret");
        config->AbTestId = 4;
        config->AbTestGroup = 1;
    }
    static ScriptedServer& Server() {
        // Started on first use and shared by the tests of this process, so an answer stays in
        // force until the next one is set.
        static ScriptedServer server;
        return server;
    }
    // Runs one handshake against the scripted answer; true when it was accepted.
    bool Handshake(int status, const std::string& body) {
        // The answer must be in place before Initialize starts the request.
        Server().Answer(status, body);
        ZepGm::Initialize(config);
        // Waiting for either end state lets a rejected answer return false promptly. If neither
        // state is reached, the expectation itself fails.
        EXPECT_TRUE(
            RunUntil([] { return ZepGm::Status() == Status::Initialized || ZepGm::Status() == Status::Failed; }));
        return ZepGm::Status() == Status::Initialized;
    }
    std::shared_ptr<ZephyrGM::ZepGmConfig> config;
};

TEST_F(AnswerTest, AnswerWithoutAbTestIdAndServerTimeLeavesBothAlone) {
    // gameSettings is a string that holds JSON of its own, so it needs a second parse before
    // TrackProgress can be read.
    ASSERT_TRUE(Handshake(200, R"({"ServerReturnCode":0,"playerId":77,"gameSettings":"{\"trackProgress\":true}"})"));
    EXPECT_EQ(ZepGm::PlayerId, 77);
    EXPECT_EQ(config->AbTestId, 4);
    EXPECT_EQ(config->AbTestGroup, 1);
    EXPECT_TRUE(ZepGm::GameSettings.TrackProgress());
    const auto difference = ZepGm::ServerTimeNow() - ZephyrGM::ZepGmConfig::UtcNow();
    // The two clocks are read one after the other, so they may differ slightly even with a zero
    // offset.
    EXPECT_LT(std::abs(chrono::duration_cast<chrono::milliseconds>(difference).count()), 1000);
    EXPECT_EQ(ZepGm::ServerClientTimeDifference().count(), 0);
}

TEST_F(AnswerTest, AnswerWithAbTestAndServerTimeSetsThemAndShiftsTheServerClock) {
    // Milliseconds since the epoch, less 3,600,000 for one hour.
    const auto hourAgo =
        chrono::duration_cast<chrono::milliseconds>(chrono::system_clock::now().time_since_epoch()).count() -
        3600 * 1000;
    // The return code and player id are quoted here but plain numbers in the test above, so both
    // forms have to be accepted. The id 9000000000 is above 4294967295 and would not fit in 32
    // bits.
    ASSERT_TRUE(Handshake(200, R"({"ServerReturnCode":"0","playerId":"9000000000","abTestId":12,"abTestGroup":2,)"
                               R"("serverTime":)" +
                                   std::to_string(hourAgo) + "}"));
    EXPECT_EQ(ZepGm::PlayerId, 9000000000LL);
    EXPECT_EQ(config->AbTestId, 12);
    EXPECT_EQ(config->AbTestGroup, 2);
    const auto lag = ZephyrGM::ZepGmConfig::UtcNow() - ZepGm::ServerTimeNow();
    // The lag should be 3600 s; the 2 s margin covers the time the handshake takes.
    EXPECT_NEAR(chrono::duration<double>(lag).count(), 3600.0, 2.0);
    EXPECT_TRUE(logs->Contains("Server Time is set to "));
    // Only the first digit is compared, because the measured difference may come out just under or
    // over 3600.
    EXPECT_TRUE(logs->Contains(" Time Difference is 3"));
}

TEST_F(AnswerTest, FormCarriesTheAdvertisingIdWhenOneIsStoredAndMarksItSent) {
    config->SetAdvertisingId("6d92078a-8246-4ba4-ae5b-76104861e7dc");
    ASSERT_TRUE(Handshake(200, R"({"ServerReturnCode":0,"playerId":5})"));
    const std::string body = Server().LastBody();
    // The form is compared as text, so the order of its fields matters as well as their values.
    EXPECT_THAT(body, ::testing::StartsWith(
                          "clientApiVersion=1.2&secretKey=scripted-secret&gameId=1001&platform=0&environment=3&"));
    EXPECT_THAT(body, ::testing::HasSubstr("&clientVersion=1&advertiserId=6d92078a-8246-4ba4-ae5b-76104861e7dc&"
                                           "refSource=NotIntegrated&adjustId=NotIntegrated"));
    EXPECT_EQ(platform::Prefs::GetInt("gmAdvertisingIdUpdated"), 1);
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct RejectedCase {
    const char* name;
    int status;
    const char* body;
};

class RejectedAnswerTest : public AnswerTest, public ::testing::WithParamInterface<RejectedCase> {};

TEST_P(RejectedAnswerTest, CountsAsAFailedHandshake) {
    EXPECT_FALSE(Handshake(GetParam().status, GetParam().body));
    // Several of the bodies carry player id 3. It must not be stored when the answer as a whole is
    // rejected.
    EXPECT_EQ(ZepGm::PlayerId, 0);
    EXPECT_FALSE(ZepGm::IsInitialized());
    EXPECT_TRUE(ZepGm::HasFailedOnce());
    EXPECT_TRUE(logs->Contains(platform::LogChannel::Error, "Initialization FAILED!"));
}

// Each answer breaks one condition. ServerError has a body that would pass with status 200, so the
// status alone rejects it; the next two have a good status and id but a return code that is
// nonzero or absent.
INSTANTIATE_TEST_SUITE_P(Answers, RejectedAnswerTest,
                         ::testing::Values(RejectedCase{"ServerError", 500, R"({"ServerReturnCode":0,"playerId":3})"},
                                           RejectedCase{"NonZeroCode", 200, R"({"ServerReturnCode":2,"playerId":3})"},
                                           RejectedCase{"NoCode", 200, R"({"playerId":3})"},
                                           RejectedCase{"NotJson", 200, "<html>busy</html>"},
                                           RejectedCase{"NoPlayerId", 200, R"({"ServerReturnCode":0})"},
                                           RejectedCase{"ZeroPlayerId", 200, R"({"ServerReturnCode":0,"playerId":0})"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnswerTest, AnAnswerEchoingTheSecretNeverPutsItInTheLog) {
    EXPECT_FALSE(Handshake(403, R"({"ServerReturnCode":1,"message":"bad key scripted-secret"})"));
    // Searches each captured line, since the secret could leak from any step of the handshake. The
    // check after it shows that the server's message is still logged, with the secret masked.
    for (const auto& line : logs->Lines()) EXPECT_EQ(line.text.find("scripted-secret"), std::string::npos) << line.text;
    EXPECT_TRUE(logs->Contains("bad key ***"));
}

}  // namespace
}  // namespace backendtest
