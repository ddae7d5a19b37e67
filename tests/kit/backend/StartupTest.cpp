// The start-up the game program performs: settings file, controller, frames, against the local
// dev server; the log must show the player id and never the secret key.
#include <gmock/gmock.h>

#include "kit/backend/BackendStartup.h"
#include "kit/backend/IZepGmServices.h"
#include "kit/backend/ZepGm.h"
#include "kit/backend/ZepGmController.h"
#include "kit/backend/ZepGmControllerBase.h"
#include "tests/kit/backend/BackendFixture.h"

namespace backendtest {
namespace {

using ZephyrGM::ZepGm;
using ZephyrGM::ZepGmControllerBase;

class StartupTest : public BackendTest {};

TEST_F(StartupTest, SettingsFileAndControllerReachInitializedWithoutLeakingTheSecret) {
    SharedDevServer& shared = SharedDevServer::Get();
    shared.Restore();
    const fs::path config = _dir / "inkstride.json";
    // The file gives no secret key, yet the loaded settings must contain one, as checked below.
    WriteFile(config, "{\"trackerUrl\": \"" + shared.Server().BaseUrl() + "\", \"gameId\": 1001, \"caBundle\": \"" +
                          shared.Server().CertificatePath().string() + "\"}");

    auto loaded = ZephyrGM::LoadSettings(config.string());
    ASSERT_TRUE(loaded.Ok()) << loaded.Error();
    const std::string secret = loaded->SecretKey;
    // The search through the log needs a text to look for: an empty one would be found at position
    // 0 of every line.
    ASSERT_FALSE(secret.empty());
    ASSERT_TRUE(ZephyrGM::ApplySettings(*loaded));
    ZephyrGM::SetOffline(false);
    platform::Application::SetReachabilityOverride(platform::NetworkReachability::ReachableViaLocalAreaNetwork);
    ZephyrGM::InstallStatusLog();
    // Installed a second time to show that repeating it is harmless to the output: the player id
    // is still logged exactly once, as counted below.
    ZephyrGM::InstallStatusLog();
    ZephyrGM::CreateBackendController();

    // The condition also turns true when the frames run out, so the wait succeeding proves nothing
    // by itself. The status is asserted separately after it.
    int frames = 0;
    // A bounded number of frames, like `inkstride --frames 600`.
    ASSERT_TRUE(
        RunUntil([&] { return ++frames > 600 || ZepGm::Status() == ZepGm::InitializationStatus::Initialized; }, 600));
    ASSERT_EQ(ZepGm::Status(), ZepGm::InitializationStatus::Initialized);
    RunFrames(5);
    EXPECT_TRUE(ZepGmControllerBase::IsInitialized());
    EXPECT_EQ(logs->Count("GM player id: " + std::to_string(ZepGm::PlayerId)), 1u);
    EXPECT_TRUE(logs->Contains("GM status: Initializing"));
    EXPECT_TRUE(logs->Contains("GM status: Initialized"));
    // Makes sure that the search below has lines to look through.
    EXPECT_GT(logs->Lines().size(), 5u);
    for (const auto& line : logs->Lines()) EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
}

// Counts what the controller asks of the services it is given.
struct RecordingServices : ZephyrGM::IZepGmServices {
    void Construct(const ZephyrGM::ZepGmGameSettings&) override { ++constructs; }
    // Passes the handler to an event that the test raises itself, so a quality change needs no
    // real settings service.
    platform::Connection SubscribeQualitySettingsApplied(std::function<void(int)> handler) override {
        return quality.Subscribe(std::move(handler));
    }
    void TryToInitiateAuthorizationAtStart() override { ++authorizations; }
    int constructs = 0;
    int authorizations = 0;
    platform::Event<int> quality;
};

TEST_F(StartupTest, TheControllerBuildsOnTheFacadeWithTheServicesItIsGiven) {
    UseDevServer();
    RecordingServices services;
    platform::GameObject::Create("ZepGmController").AddComponent<ZephyrGames::ZepGmController>(&services);
    // Construct runs while the component is being added, before any frame, whereas authorization
    // is still at zero until the gate opens.
    EXPECT_EQ(services.constructs, 1);
    EXPECT_FALSE(ZepGm::Reporting);  // the kit's own services were not built
    EXPECT_EQ(services.authorizations, 0);
    ASSERT_TRUE(RunUntil([] { return ZepGmControllerBase::IsInitialized(); }));
    EXPECT_EQ(services.authorizations, 1);  // the first step once the gate opens
    services.quality.Raise(2);
    EXPECT_TRUE(logs->Contains("QualitySetting: 2"));
}

TEST_F(StartupTest, CreateBackendControllerBuildsTheKitsOwnServices) {
    UseDevServer();
    ZephyrGM::CreateBackendController();
    // No frame has run yet: the services exist as soon as the call returns, so callers may use
    // them before the handshake.
    EXPECT_TRUE(ZepGm::Reporting);
    EXPECT_TRUE(ZepGm::LiveTune);
    EXPECT_TRUE(ZepGm::PlayerProgress);
}

TEST_F(StartupTest, WrongSecretFailsAndTheLogStillHoldsNoSecret) {
    SharedDevServer& shared = SharedDevServer::Get();
    shared.Restore();
    ZephyrGM::GmSettings settings;
    settings.TrackerUrl = shared.Server().BaseUrl();
    settings.CaBundle = shared.Server().CertificatePath().string();
    // A text that would not occur in the log by chance, so finding it means that the key was
    // written out.
    settings.SecretKey = "not-the-dev-secret-4711";
    ASSERT_TRUE(ZephyrGM::ApplySettings(settings));
    ZephyrGM::CreateBackendController();
    ASSERT_TRUE(RunUntil([] { return ZepGm::Status() == ZepGm::InitializationStatus::Failed; }));
    // The server did answer, and its refusal ends in the Failed state instead of leaving the
    // start-up waiting.
    EXPECT_TRUE(logs->Contains("responseCode: 401"));
    for (const auto& line : logs->Lines())
        EXPECT_EQ(line.text.find("not-the-dev-secret-4711"), std::string::npos) << line.text;
}

TEST_F(StartupTest, UntrustedCertificateFailsLikeATransportError) {
    SharedDevServer& shared = SharedDevServer::Get();
    shared.Restore();
    ZephyrGM::GmSettings settings;
    settings.TrackerUrl = shared.Server().BaseUrl();
    settings.CaBundle = "";
    ASSERT_TRUE(ZephyrGM::ApplySettings(settings));
    ZephyrGM::CreateBackendController();
    ASSERT_TRUE(RunUntil([] { return ZepGm::Status() == ZepGm::InitializationStatus::Failed; }));
    // Code 0 stands for a request that got no HTTP answer, unlike the 401 for a wrong key. The
    // player id keeps its value of 0.
    EXPECT_TRUE(logs->Contains("Initialization FAILED!\nresponseCode: 0\nerror: "));
    EXPECT_EQ(ZepGm::PlayerId, 0);
}

}  // namespace
}  // namespace backendtest
