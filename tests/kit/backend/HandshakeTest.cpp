/*
 * Runs the backend controller against the shared dev server and checks the start-up sequence:
 * status changes, the taking in of remote settings, and the gate that ZepGmControllerBase opens
 * for game code. The fixture records each status with its engine time, so tests can check both
 * order and spacing. A test first prepares the server, the settings or offline mode, then
 * subscribes, creates the controller, and runs frames until a condition holds. Engine time drives
 * the retry waits and physics steps, while transfer time-outs run in real seconds.
 */
#include <gmock/gmock.h>

#include "kit/backend/BackendStartup.h"
#include "kit/backend/RemoteVariable.h"
#include "kit/backend/ZepGm.h"
#include "kit/backend/ZepGmController.h"
#include "kit/backend/ZepGmControllerBase.h"
#include "kit/backend/ZepGmRemoteSettings.h"
#include "tests/kit/backend/BackendFixture.h"

namespace backendtest {
namespace {

using ZephyrGM::ZepGm;
using ZephyrGM::ZepGmControllerBase;
using Status = ZephyrGM::ZepGm::InitializationStatus;
using ::testing::ElementsAre;

// Pairs a status with the unscaled engine time at which it was raised, so the gap between two
// transitions can be measured.
struct StatusRecord {
    Status status;
    double time;
};

class HandshakeTest : public BackendTest {
protected:
    // Both subscriptions are made before a controller exists, so statuses begins with the very
    // first transition. gateOpenedAt stays at -1 until the gate event fires.
    void SetUp() override {
        BackendTest::SetUp();
        ZepGm::StatusChanged().Subscribe([this](Status s) { statuses.push_back({s, Now()}); });
        ZepGmControllerBase::Initialized().Subscribe([this] { gateOpenedAt = Now(); });
    }
    std::vector<Status> StatusList() const {
        std::vector<Status> out;
        out.reserve(statuses.size());
        for (auto& r : statuses) out.push_back(r.status);
        return out;
    }
    // The controller is fetched through the static Instance, which must therefore be set when
    // creation returns, before a frame has run. If an earlier controller is still alive, the
    // reference is to that one. The cast relies on the component being a ZepGmController.
    ZephyrGames::ZepGmController& CreateController() {
        ZephyrGM::CreateBackendController();
        return *static_cast<ZephyrGames::ZepGmController*>(ZepGmControllerBase::Instance());
    }

    std::vector<StatusRecord> statuses;
    double gateOpenedAt = -1;
};

TEST_F(HandshakeTest, OnlineStartRegistersThePlayerAndOpensTheGateOneStepAfterTheSettings) {
    UseDevServer();
    // Earlier tests in the same program have written to this log too, so only the growth from this
    // count says something about the present test.
    const size_t before = SharedDevServer::Get().Requests("/tracker/initialize").size();

    bool insideHandlerInitialized = false;
    Status statusInsideHandler = Status::NotStarted;
    // The event is raised in the middle of the transition: IsInitialized already answers true
    // while Status still reads Initializing. Handlers must not take the status as proof that the
    // handshake is over.
    ZepGm::Initialized().Subscribe([&](const ZepGm::Parameters& parameters, const ZephyrGM::ZepGmGameSettings&) {
        insideHandlerInitialized = ZepGm::IsInitialized();
        statusInsideHandler = ZepGm::Status();
        EXPECT_TRUE(parameters.Contains("playerId"));
    });
    double settingsTakenAt = -1;
    // The settings must arrive while the gate is still closed, so that code waiting at the gate
    // finds them in place.
    ZepGm::RemoteSettings().RemoteSettingsReceived().Subscribe([&](bool ok) {
        EXPECT_TRUE(ok);
        settingsTakenAt = Now();
        EXPECT_FALSE(ZepGmControllerBase::IsInitialized());
    });
    // The default 99 differs from the server's 3, so reading 3 later proves that the remote value
    // replaced it.
    ZephyrGM::RemoteInt interval("idfaAuthorizationInterval", 99);

    EXPECT_EQ(ZepGm::Status(), Status::NotStarted);
    CreateController();
    ASSERT_TRUE(RunUntil([&] { return ZepGmControllerBase::IsInitialized(); }));

    EXPECT_THAT(StatusList(), ElementsAre(Status::Initializing, Status::Initialized));
    EXPECT_TRUE(insideHandlerInitialized);
    EXPECT_EQ(statusInsideHandler, Status::Initializing);
    EXPECT_GT(ZepGm::PlayerId, 0);
    EXPECT_EQ(ZepGm::HandshakeTimeout(), 5);
    EXPECT_EQ(interval.Value(), 3);  // the dev server's remote value
    EXPECT_TRUE(platform::Prefs::HasKey("settings"));

    // One physics step (plus the frame the keyed wait starts in) after the take-in.
    ASSERT_GE(settingsTakenAt, 0);
    // The allowance of 0.04 is two of RunUntil's 0.02 s frames, and 1e-6 absorbs rounding. With a
    // step of 0.02 s, for example, the gate would have to open between 0.02 and 0.06 s after the
    // settings.
    const double step = platform::Time::fixedDeltaTime();
    EXPECT_GE(gateOpenedAt - settingsTakenAt, step - 1e-6);
    EXPECT_LE(gateOpenedAt - settingsTakenAt, step + 0.04 + 1e-6);

    auto requests = SharedDevServer::Get().Requests("/tracker/initialize");
    ASSERT_EQ(requests.size(), before + 1);
    std::vector<std::string> names;
    // Each logged field is an array whose first element is the name, which keeps the order in
    // which the fields were sent. A JSON object would not show that order reliably.
    for (auto& field : requests.back()["fields"]) names.push_back(field[0].get<std::string>());
    EXPECT_THAT(names,
                ElementsAre("clientApiVersion", "secretKey", "gameId", "platform", "environment", "deviceId", "userAge",
                            "lang", "deviceModel", "deviceOs", "clientVersion", "refSource", "adjustId"));
    auto headers = requests.back()["headers"];
    EXPECT_FALSE(headers.contains("Expect"));
    EXPECT_TRUE(headers.contains("Content-Length"));
    EXPECT_TRUE(logs->Contains("[ZepGm] : Initialization to GM server completed! PlayerId: " +
                               std::to_string(ZepGm::PlayerId)));
}

TEST_F(HandshakeTest, DoAfterInitializedRunsOnceOnSuccessAndAtOnceAfterwards) {
    UseDevServer();
    int early = 0;
    ZepGm::DoAfterInitialized([&](const ZepGm::Parameters& p, const ZephyrGM::ZepGmGameSettings&) {
        ++early;
        EXPECT_TRUE(p.Contains("serverTime"));
    });
    CreateController();
    ASSERT_TRUE(RunUntil([] { return ZepGm::Status() == Status::Initialized; }));
    EXPECT_EQ(early, 1);
    int late = 0;
    // This form takes a callback without parameters. As the handshake is done, it must run before
    // the call returns.
    ZepGm::DoAfterInitialized([&] { ++late; });
    EXPECT_EQ(late, 1);
    // A second Initialize after success refuses.
    ZepGm::Initialize(ZepGm::SharedConfig());
    EXPECT_TRUE(logs->Contains("[ZepGm] [Initialize]: Already initialized!"));
    // These frames give a wrongly accepted second Initialize time to act; the early callback must
    // still have run just once.
    RunFrames(5);
    EXPECT_EQ(early, 1);
}

TEST_F(HandshakeTest, FirstRunOfflineOpensTheGateWithDefaultsThenHandshakesWhenTheConnectionReturns) {
    UseDevServer();
    ZephyrGM::SetOffline(true);
    ZephyrGM::RemoteInt interval("idfaAuthorizationInterval", 42);
    int providerInitialized = 0;
    ZepGm::RemoteSettings().Initialized().Subscribe([&](bool) { ++providerInitialized; });

    CreateController();
    // Twenty frames of 0.02 s make 0.4 s, so the gate has to open without waiting for a connection
    // or a time-out.
    ASSERT_TRUE(RunUntil([] { return ZepGmControllerBase::IsInitialized(); }, 20));
    EXPECT_THAT(StatusList(), ElementsAre(Status::WaitingToConnectInternet));
    EXPECT_FALSE(ZepGm::RemoteSettings().IsRemoteSettingsReceived());
    EXPECT_EQ(interval.Value(), 42);
    EXPECT_FALSE(interval.IsUpdated());
    // Clearing first ensures that the error found below comes from the direct GetInt call.
    logs->Clear();
    // A direct query returns the fallback of its own caller, 7, and not the 42 held by the
    // RemoteInt for the same key.
    EXPECT_EQ(ZepGm::RemoteSettings().GetInt("idfaAuthorizationInterval", 7), 7);
    EXPECT_TRUE(logs->Contains(platform::LogChannel::Error,
                               "[ZepRemoteSettingsProvider] : KorRemoteSettings did NOT received!"));

    // Nothing is attempted while offline.
    RunFrames(200);
    EXPECT_EQ(ZepGm::Status(), Status::WaitingToConnectInternet);

    ZephyrGM::SetOffline(false);
    platform::Application::SetReachabilityOverride(platform::NetworkReachability::ReachableViaLocalAreaNetwork);
    // The provider's event is expected twice in this run: for the offline start with defaults and
    // for the handshake that follows. Waiting for the second one ensures the new settings are in
    // before they are read.
    ASSERT_TRUE(RunUntil([&] { return providerInitialized == 2; }));
    EXPECT_THAT(StatusList(), ElementsAre(Status::WaitingToConnectInternet, Status::Initializing, Status::Initialized));
    EXPECT_EQ(interval.Value(), 3);
    EXPECT_TRUE(ZepGm::RemoteSettings().IsRemoteSettingsReceived());
}

TEST_F(HandshakeTest, SecondRunOfflineServesTheStoredSettingsBeforeTheGateOpens) {
    UseDevServer();
    WriteFile(SharedDevServer::Get().RemoteSettingsFile(), R"({"idfaAuthorizationInterval": "5", "extra": [1, 2]})");
    CreateController();
    // Waiting for both the status and the gate lets the first run finish, settings stored, before
    // Restart destroys its engine.
    ASSERT_TRUE(
        RunUntil([] { return ZepGm::Status() == Status::Initialized && ZepGmControllerBase::IsInitialized(); }));
    // The stored text has lost the spaces, but "5" is still a string and the key extra is kept.
    // The integer read in the second run therefore has to be converted from text.
    ASSERT_EQ(platform::Prefs::GetString("settings"), R"({"idfaAuthorizationInterval":"5","extra":[1,2]})");

    Restart();
    ZephyrGM::SetOffline(true);
    ZephyrGM::RemoteInt interval("idfaAuthorizationInterval", 1);
    ZephyrGM::RemoteBool missing("idfaAuthorizationEnabled", true);
    int seenAtGate = -1;
    // Reading inside the gate callback shows that the stored value is there at the moment game
    // code is let through, not just some time later.
    ZepGmControllerBase::DoAfterInitialized([&] { seenAtGate = interval.Value(); });
    CreateController();
    ASSERT_TRUE(RunUntil([] { return ZepGmControllerBase::IsInitialized(); }, 20));
    EXPECT_EQ(seenAtGate, 5);
    EXPECT_TRUE(ZepGm::RemoteSettings().IsRemoteSettingsReceived());
    // A key that the stored settings lack leaves the variable at its default, here true, and the
    // lookup is logged.
    EXPECT_TRUE(missing.Value());
    EXPECT_TRUE(logs->Contains("Key: 'idfaAuthorizationEnabled' does not exist in KorRemoteSettings."));
    // Stored settings count as received, but they bring no player id; that takes a handshake.
    EXPECT_EQ(ZepGm::PlayerId, 0);
}

TEST_F(HandshakeTest, FailingBackendRetriesEveryTenSecondsWithTheLongerTimeOut) {
    UseDevServer();
    // Only the initialize path gets the 500 answer; the fault stays on the shared server until it
    // is replaced or UseDevServer restores the defaults.
    SharedDevServer::Get().Server().SetFaults({.failStatus = 500, .paths = {"/initialize"}});
    CreateController();
    // The time-out is sampled at the moment of each failure because it grows between attempts: the
    // first runs with 5 and the later ones with 10.
    std::vector<int> timeouts;
    ZepGm::StatusChanged().Subscribe([&](Status s) {
        if (s == Status::Failed) timeouts.push_back(ZepGm::HandshakeTimeout());
    });

    auto failures = [&] {
        return std::count_if(statuses.begin(), statuses.end(), [](auto& r) { return r.status == Status::Failed; });
    };
    // 3000 frames of 0.02 s are 60 s of engine time, enough for the two waits of 10 s between
    // three failures.
    ASSERT_TRUE(RunUntil([&] { return failures() == 3; }, 3000));
    EXPECT_THAT(StatusList(),
                ElementsAre(Status::Initializing, Status::Failed, Status::Initializing,
                            Status::RetryingToSolveConnectionProblems, Status::Failed, Status::Initializing,
                            Status::RetryingToSolveConnectionProblems, Status::Failed));
    EXPECT_THAT(timeouts, ElementsAre(5, 10, 10));
    // Each new attempt starts 10 s (engine real time) after the previous failure.
    EXPECT_NEAR(statuses[2].time - statuses[1].time, 10.0, 0.05);
    // In the list above, index 1 is the first failure and 2 the second attempt; index 4 is the
    // second failure and 5 the third attempt.
    EXPECT_NEAR(statuses[5].time - statuses[4].time, 10.0, 0.05);
    EXPECT_EQ(ZepGm::PlayerId, 0);
    EXPECT_TRUE(ZepGm::HasFailedOnce());
    // The gate opened from the (empty) stored settings after the first failure.
    EXPECT_TRUE(ZepGmControllerBase::IsInitialized());
    // The gate must not wait for a retry: it opens before the second attempt begins, so a failing
    // backend does not hold the game for the 10 s pause.
    EXPECT_LT(gateOpenedAt, statuses[2].time);
    // The server did answer, so there is a response code and the transport error is empty. A
    // time-out gives code 0 instead.
    EXPECT_TRUE(
        logs->Contains(platform::LogChannel::Error, "Initialization FAILED!\nresponseCode: 500\nerror: \ntext: "));

    // The backend recovers: the next retry succeeds and delivers fresh settings.
    SharedDevServer::Get().Server().SetFaults({});
    ASSERT_TRUE(RunUntil([] { return ZepGm::Status() == Status::Initialized; }, 3000));
    EXPECT_GT(ZepGm::PlayerId, 0);
    EXPECT_TRUE(ZepGm::RemoteSettings().IsRemoteSettingsReceived());
}

TEST_F(HandshakeTest, TimeOutOfTheFirstAttemptIsShorterThanTheRetries) {
    // Time-outs as settings (real seconds inside the transfer); small values keep the test short.
    ZephyrGM::GmSettings settings = UseDevServer();
    // The delay of 1.6 s set below lies between these two limits: the first attempt gives up after
    // 1 s, while the retry may wait 3 s and gets its answer.
    settings.HandshakeTimeoutSeconds = 1;
    settings.HandshakeRetryTimeoutSeconds = 3;
    // UseDevServer has already applied its own copy, so changes to the returned settings count
    // only once they are applied again.
    ZephyrGM::ApplySettings(settings);
    SharedDevServer::Get().Server().SetFaults({.delayMs = 1600, .paths = {"/initialize"}});

    CreateController();
    // RunUntil sleeps 2 ms per frame while a request is pending, so the real second takes at most
    // about 500 frames, well within the 3000 allowed.
    ASSERT_TRUE(RunUntil([&] { return ZepGm::Status() == Status::Failed; }, 3000));
    EXPECT_TRUE(logs->Contains(platform::LogChannel::Error, "Initialization FAILED!\nresponseCode: 0\nerror: "));
    EXPECT_EQ(ZepGm::HandshakeTimeout(), 1);
    ASSERT_TRUE(RunUntil([&] { return ZepGm::Status() == Status::Initialized; }, 3000));
    EXPECT_EQ(ZepGm::HandshakeTimeout(), 3);
    EXPECT_THAT(StatusList(), ElementsAre(Status::Initializing, Status::Failed, Status::Initializing,
                                          Status::RetryingToSolveConnectionProblems, Status::Initialized));
}

// One pair of minimum and own version, with the number of times the update event should be raised.
struct VersionCase {
    const char* minClientVersion;  // JSON value in the backend's game settings
    const char* version;
    int expectedRaises;
};

class UpdateRequiredTest : public HandshakeTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(UpdateRequiredTest, RaisedOnceWhenTheMinimumVersionIsAboveOurs) {
    const VersionCase& c = GetParam();
    ZephyrGM::GmSettings settings = UseDevServer();
    settings.Version = c.version;
    ZephyrGM::ApplySettings(settings);
    // This must follow UseDevServer, which rewrites the file with defaults. The value is pasted in
    // without quotes, so "1.5" gives {"minClientVersion": 1.5}, a JSON number.
    WriteFile(SharedDevServer::Get().GameSettingsFile(),
              std::string(R"({"minClientVersion": )") + c.minClientVersion + "}");
    int raised = 0;
    ZepGmControllerBase::UpdateRequired().Subscribe([&] { ++raised; });
    auto& controller = CreateController();
    ASSERT_TRUE(RunUntil([] { return ZepGmControllerBase::IsInitialized(); }));
    // Further frames after the gate would bring out a second raise, which the exact count below
    // would then catch.
    RunFrames(30);
    EXPECT_EQ(raised, c.expectedRaises);
    EXPECT_EQ(logs->Count("Min Client Version requirement does NOT satisfied!"), static_cast<size_t>(c.expectedRaises));
    // IsUpdateRequired returns an optional, and an empty one equals neither true nor false. The
    // comparison therefore also demands that the check has a result.
    EXPECT_EQ(controller.IsUpdateRequired(), c.expectedRaises == 1);
}

// A minimum of 1.5 is above 1.3 and raises the event; an equal minimum does not, nor does 0. In
// the last case "1.0.0" is read as 1.0, which is below 2.
INSTANTIATE_TEST_SUITE_P(Versions, UpdateRequiredTest,
                         ::testing::Values(VersionCase{"1.5", "1.3", 1}, VersionCase{"1.3", "1.3", 0},
                                           VersionCase{"0", "1.3", 0}, VersionCase{"2", "1.0.0", 1}));

TEST_F(HandshakeTest, UpdateCheckBeforeTheHandshakeGivesNoValue) {
    UseDevServer();
    ZephyrGM::SetOffline(true);
    int raised = 0;
    ZepGmControllerBase::UpdateRequired().Subscribe([&] { ++raised; });
    auto& controller = CreateController();
    ASSERT_TRUE(RunUntil([] { return ZepGmControllerBase::IsInitialized(); }, 20));
    EXPECT_EQ(raised, 0);
    EXPECT_TRUE(logs->Contains(platform::LogChannel::Error, "Zephyr GM is not initialized yet!"));
    // No value means "not known yet", which callers must keep apart from false, "no update
    // needed".
    EXPECT_FALSE(controller.IsUpdateRequired().has_value());
}

TEST_F(HandshakeTest, GameIdZeroAttemptsNothingAndKeepsTheGateClosed) {
    UseDevServer();
    ZephyrGM::ZepGmControllerValues values;
    values.GameId = 0;
    values.SecretKey = "x";
    // The component is added by hand so that it gets these values and not those of the applied
    // settings.
    platform::GameObject::Create("ZepGmController").AddComponent<ZephyrGames::ZepGmController>(values);
    // One hundred frames are 2 s of engine time, enough for an unwanted attempt to show up as a
    // status change.
    RunFrames(100);
    EXPECT_EQ(ZepGm::Status(), Status::NotStarted);
    EXPECT_TRUE(statuses.empty());
    EXPECT_FALSE(ZepGmControllerBase::IsInitialized());
    EXPECT_TRUE(logs->Contains(platform::LogChannel::Error, "Please change default gameId to a valid value!"));
}

TEST_F(HandshakeTest, PauseAndFocusInsideTheFirstPhysicsStepAreNotPassedOn) {
    UseDevServer();
    ZephyrGM::SetOffline(true);
    std::vector<bool> pauses, focuses;
    ZepGmControllerBase::PauseStateChanged().Subscribe([&](bool p) { pauses.push_back(p); });
    ZepGmControllerBase::FocusStateChanged().Subscribe([&](bool f) { focuses.push_back(f); });
    int quits = 0;
    ZepGmControllerBase::ApplicationQuit().Subscribe([&] { ++quits; });

    auto& controller = CreateController();
    // A frame of 1 ms is shorter than a physics step, so the controller has started but its
    // first-frame wait cannot have ended.
    engine().RunFrame(0.001f);  // begun, but no physics step has passed yet
    EXPECT_TRUE(controller.IsFirstFrame());
    engine().SendAppPause(true);
    engine().SendAppFocus(false);
    EXPECT_TRUE(pauses.empty());
    EXPECT_TRUE(focuses.empty());
    EXPECT_TRUE(logs->Contains("On first frame. Will not fire Pause event."));
    EXPECT_TRUE(logs->Contains("On first frame. Will not fire Focus event."));
    // A pause that is held back must not store the last active time either.
    EXPECT_FALSE(platform::Prefs::HasKey("gmLastActiveAt"));

    RunFrames(3);
    EXPECT_FALSE(controller.IsFirstFrame());
    EXPECT_TRUE(logs->Contains("First frame finished!"));
    engine().SendAppPause(true);
    engine().SendAppFocus(true);
    EXPECT_THAT(pauses, ElementsAre(true));
    EXPECT_THAT(focuses, ElementsAre(true));
    // The stored time has to be in a form that ParseDate can read back, not merely present.
    EXPECT_TRUE(ZephyrGM::ZepGmConfig::ParseDate(platform::Prefs::GetString("gmLastActiveAt")).has_value());

    // Removing the key first means that its presence afterwards can only come from the quit.
    platform::Prefs::DeleteKey("gmLastActiveAt");
    engine().SendAppQuit();
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(platform::Prefs::HasKey("gmLastActiveAt"));
}

TEST_F(HandshakeTest, ASecondControllerDestroysItself) {
    UseDevServer();
    ZephyrGM::SetOffline(true);
    auto& first = CreateController();
    // The new object removes itself in the frames below, so this reference must not be used after
    // them.
    platform::GameObject& second = ZephyrGM::CreateBackendController();
    RunFrames(2);
    // The duplicate's removal must leave the static instance pointing at the first controller, not
    // clear it.
    EXPECT_EQ(ZepGmControllerBase::Instance(), &first);
    EXPECT_EQ(engine().scene().FindAll<ZepGmControllerBase>().size(), 1u);
    (void)second;
}

}  // namespace
}  // namespace backendtest
