// No log line carries the secret key, even when the backend echoes it back in every failure.
#include <gmock/gmock.h>

#include "kit/backend/ZepGmPlayerProgress.h"
#include "kit/backend/ZepGmReporting.h"
#include "kit/backend/ZepGmSessionReporting.h"
#include "tests/kit/backend/ScriptedServer.h"
#include "tests/kit/backend/ServicesFixture.h"

namespace backendtest {
namespace {

using ZephyrGM::ZepGm;

class SecretTest : public ServicesTest {};

TEST_F(SecretTest, ABackendEchoingTheKeyInEveryFailureLeavesItInNoLogLine) {
    // Characters that form-encoding changes, so both spellings of the key are looked for.
    const std::string secret = "echo secret/+&=key";
    ScriptedServer server;
    UseScripted(server, R"({"ServerReturnCode":0,"playerId":93,"gameSettings":"{\"trackProgress\":true}"})");
    ZephyrGM::GmSettings settings = ZephyrGM::CurrentSettings();
    settings.SecretKey = secret;
    ZephyrGM::ApplySettings(settings);
    // The first handshake fails with the echo as well.
    server.Answer(500, secret);
    ZephyrGM::CreateBackendController();
    ASSERT_TRUE(RunUntil([&] { return logs->Contains("Initialization FAILED!"); }));
    server.Answer(200, R"({"ServerReturnCode":0,"playerId":93,"gameSettings":"{\"trackProgress\":true}"})");
    ASSERT_TRUE(RunUntil([] { return ZepGm::IsInitialized(); }));
    server.EchoFailures(true);

    ZepGm::PlayerProgress->StartProgress(1);
    RunSeconds(2);
    ZepGm::PlayerProgress->StopProgress(1, 1);
    std::optional<bool> paid, abTest;
    ZepGm::Reporting->Payment(false, "receipt", true, 1.5, "EUR", [&](bool ok, const auto&) { paid = ok; });
    ZepGm::Reporting->UpdatePushToken("token", "one-signal");
    ZepGm::Reporting->UpdateAbTestAttributes(3, 1, [&](bool ok) { abTest = ok; });
    RunSeconds(2);
    engine().SendAppPause(true);  // a session entry
    ASSERT_TRUE(RunUntil([&] {
        return paid && abTest && logs->Contains("ReportSessionForNewMarketing FAILED!") &&
               logs->Contains("Push Attributes Update FAILED!") && logs->Contains("UpdatePlayerProgress REJECTED!");
    }));
    // Accepted entries are confirmed; the confirmation fails with the echo.
    server.Route("/updateSessionData", 200, R"({"ServerReturnCode":0})");
    ASSERT_TRUE(RunUntil([&] { return logs->Contains("NotifyServer FAILED!"); }));

    const std::string encoded = platform::WebForm{{"", secret}}.Encode().substr(1);
    ASSERT_FALSE(server.Bodies("/payment").empty());
    ASSERT_NE(server.Bodies("/payment")[0].find(encoded), std::string::npos);  // the echo carries it
    for (const auto& line : logs->Lines()) {
        EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find(encoded), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("secret%2F"), std::string::npos) << line.text;
    }
}

}  // namespace
}  // namespace backendtest
