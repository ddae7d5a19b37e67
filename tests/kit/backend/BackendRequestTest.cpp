// The transport's reason for a failed backend request reaches the game's own log, once per change.
#include <gmock/gmock.h>

#include "tests/kit/backend/ScriptedServer.h"
#include "tests/kit/backend/ServicesFixture.h"

namespace backendtest {
namespace {

using ZephyrGM::ZepGm;

class BackendRequestTest : public ServicesTest {};

TEST_F(BackendRequestTest, TheTransportReasonIsLoggedOncePerChangeWithoutTheKitsDebugMode) {
    ZephyrLog::ZepLog::IsDebugModeOn = false;
    ScriptedServer other;  // its certificate is not the dev server's
    ASSERT_TRUE(other.Running());
    ZephyrGM::GmSettings settings = UseDevServer();
    const std::string rightBundle = settings.CaBundle;
    settings.CaBundle = other.CertificatePath();
    ASSERT_TRUE(ZephyrGM::ApplySettings(settings));
    ZephyrGM::CreateBackendController();
    ASSERT_TRUE(RunUntil(
        [] { return ZepGm::HandshakeTimeout() == 10 && ZepGm::Status() == ZepGm::InitializationStatus::Failed; },
        4000));
    RunSeconds(12);  // a third attempt, for the same reason
    EXPECT_EQ(logs->Count("GM backend not reached: "), 1u);
    EXPECT_TRUE(logs->Contains(platform::LogChannel::Warning, "certificate")) << "the TLS verification result";

    settings.CaBundle = rightBundle;
    ASSERT_TRUE(ZephyrGM::ApplySettings(settings));
    ASSERT_TRUE(RunUntil([] { return ZepGm::IsInitialized(); }));
    EXPECT_EQ(logs->Count("GM backend reached again"), 1u);
    EXPECT_EQ(logs->Count("GM backend not reached: "), 1u);
}

}  // namespace
}  // namespace backendtest
