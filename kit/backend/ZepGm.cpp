/*
 * Runs the start-up handshake with the backend and keeps its outcome for the static facade.
 * Initialize stores the config and waits for a connection, InitializeRoutine posts the form, and
 * TakeInAnswer adopts a good answer. Otherwise OnInitializationFailed schedules another Initialize
 * after RetryInterval. The outcome lives in one FacadeState and in static members of ZepGm, and a
 * nonzero PlayerId is what counts as initialized. ResetForNewRun puts these back to their
 * defaults.
 */
#include "kit/backend/ZepGm.h"

#include <chrono>
#include <cstdio>

#include "kit/backend/BackendRequest.h"
#include "kit/backend/GmSettings.h"
#include "kit/backend/IZepGmServices.h"
#include "kit/backend/SecretRedaction.h"
#include "kit/backend/ValueText.h"
#include "kit/backend/WaitUntilWithTimeout.h"
#include "kit/backend/ZepGmControllerBase.h"
#include "kit/backend/ZepGmHelper.h"
#include "kit/backend/ZepGmRemoteSettings.h"
#include "kit/runtime/DoAfterReady.h"
#include "kit/runtime/InternetConnectionController.h"
#include "kit/runtime/coroutines/CoroutineController.h"
#include "platform/app/Application.h"
#include "platform/core/ProcessState.h"
#include "platform/prefs/Prefs.h"

namespace ZephyrGM {

using ZephyrCoroutine::CoroutineController;
using ZephyrUtils::DateTime;
using ZephyrUtils::InternetConnectionController;
using ZephyrUtils::JsonValue;
namespace chrono = std::chrono;

namespace {

// Kept in one struct so that ResetForNewRun restores every default with a single assignment; a new
// field is then covered as well.
struct FacadeState {
    ZepGm::InitializationStatus status = ZepGm::InitializationStatus::NotStarted;
    bool failedOnce = false;
    ZepGm::Parameters parameters;
    chrono::milliseconds serverClientDifference{0};
    DateTime serverTime{};
    std::shared_ptr<ZepGmConfig> config;
    std::shared_ptr<ZepGmRemoteSettings> remoteSettings;
    int handshakeTimeout = 0;
    platform::ScopedConnection connectionWait;
    // Backs the reference that ZepGmTrackerUrl returns.
    std::string trackerUrl;
};

// A function-local static is built on first use, so code running during static initialization can
// already call the facade.
FacadeState& State() {
    static FacadeState state;
    return state;
}

// Bumped by every reset, so a retry timer of an earlier run does nothing.
uint64_t runGeneration = 0;

// "12/17/2024 08:05:09", the invariant culture's general date-time form.
std::string InvariantGeneral(DateTime value) {
    // floor rounds towards the past, so the remainder is a non-negative time of day even before
    // 1970: one hour before the epoch gives 12/31/1969 23:00:00.
    const auto days = chrono::floor<chrono::days>(value);
    const chrono::year_month_day date{days};
    const chrono::hh_mm_ss<chrono::milliseconds> time{value - days};
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%02u/%02u/%04d %02d:%02d:%02d", static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(date.year()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return buffer;
}

// Works byte by byte on unsigned values, which isalnum and the shift both need for bytes above
// 127. A space, 0x20, becomes "%20": high digit first, then the low one.
std::string PercentEncode(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace

ZepGm::ZepGm(ZepGmGameSettings gameSettings, IZepGmServices* services) {
    GameSettings = std::move(gameSettings);
    // Passes the static GameSettings, since the parameter has just been moved from.
    if (services) services->Construct(GameSettings);
}

platform::Event<const ZepGm::Parameters&, const ZepGmGameSettings&>& ZepGm::Initialized() {
    static platform::StaticEvent<const Parameters&, const ZepGmGameSettings&> event;
    return event;
}

platform::Event<ZepGm::InitializationStatus>& ZepGm::StatusChanged() {
    static platform::StaticEvent<InitializationStatus> event;
    return event;
}

ZephyrLog::ZepLog& ZepGm::Log() {
    static ZephyrLog::ZepLog log("ZepGm", ZephyrLog::DebugLevels::Debug);
    return log;
}

bool ZepGm::IsInitialized() { return PlayerId != 0; }
ZepGm::InitializationStatus ZepGm::Status() { return State().status; }
ZepGmConfig* ZepGm::Config() { return State().config.get(); }
std::shared_ptr<ZepGmConfig> ZepGm::SharedConfig() { return State().config; }
const ZepGm::Parameters& ZepGm::GetParameters() { return State().parameters; }
bool ZepGm::HasFailedOnce() { return State().failedOnce; }
int ZepGm::HandshakeTimeout() { return State().handshakeTimeout; }

const std::string& ZepGm::ZepGmTrackerUrl() {
    // Copied again on each call, so a changed setting is picked up; a reference returned earlier
    // sees the new text too.
    State().trackerUrl = CurrentSettings().TrackerUrl;
    return State().trackerUrl;
}

ZepGmRemoteSettings& ZepGm::RemoteSettings() {
    FacadeState& state = State();
    if (!state.remoteSettings) state.remoteSettings = std::make_shared<ZepGmRemoteSettings>();
    return *state.remoteSettings;
}

void ZepGm::SetStatus(InitializationStatus status) {
    FacadeState& state = State();
    // Setting the same status again raises nothing. The new value is stored before the event, so a
    // handler that calls Status() already reads it.
    if (state.status == status) return;
    state.status = status;
    StatusChanged().Raise(status);
}

DateTime ZepGm::ServerTimeNow() {
    const DateTime now = ZepGmConfig::UtcNow();
    // With the device at 12:05 and the server at 12:00 the difference is 5 minutes, so a device
    // time of 12:07 later gives 12:02. Before a handshake the device clock is returned as it is.
    return IsInitialized() ? now - State().serverClientDifference : now;
}
DateTime ZepGm::ServerTime() { return State().serverTime; }
chrono::milliseconds ZepGm::ServerClientTimeDifference() { return State().serverClientDifference; }

void ZepGm::SetServerTime(DateTime serverTime) {
    FacadeState& state = State();
    state.serverTime = serverTime;
    state.serverClientDifference = ZepGmConfig::UtcNow() - serverTime;
    const double seconds = chrono::duration<double>(state.serverClientDifference).count();
    // ServerTimeNow applies the new difference only because TakeInAnswer sets PlayerId before it
    // calls this method.
    Log().Info("Server Time is set to " + InvariantGeneral(ServerTimeNow()) + " Time Difference is " +
               ValueText::Of(JsonValue(seconds)));
}

platform::Connection ZepGm::DoAfterInitialized(InitializedHandler action) {
    // When already initialized, the action runs inside this call and the returned connection is
    // empty, so there is nothing to disconnect.
    if (IsInitialized()) {
        if (action) action(State().parameters, GameSettings);
        return {};
    }
    // The wrapper takes no event arguments and reads the stored state instead; TakeInAnswer fills
    // that state before it raises the event, so the values are the same.
    return ZephyrUtils::DoAfterReady<const Parameters&, const ZepGmGameSettings&>(
        [] { return IsInitialized(); }, Initialized(),
        [action = std::move(action)] {
            if (action) action(State().parameters, GameSettings);
        });
}

platform::Connection ZepGm::DoAfterInitialized(std::function<void()> action) {
    return ZephyrUtils::DoAfterReady<const Parameters&, const ZepGmGameSettings&>([] { return IsInitialized(); },
                                                                                  Initialized(), std::move(action));
}

platform::WebForm ZepGm::CreateRequest() {
    const ZepGmConfig* config = Config();
    // A missing config is logged but still yields a form, with an empty secretKey and gameId 0.
    if (!config) Log().Error("Config is not set: the request carries no game identity", "CreateRequest");
    platform::WebForm form;
    form.AddField("clientApiVersion", ClientApiVersion);
    form.AddField("secretKey", config ? config->SecretKey() : std::string());
    form.AddField("gameId", static_cast<int64_t>(config ? config->GameId() : 0));
    return form;
}

std::string ZepGm::StorePageUrl() {
    const std::string id = PercentEncode(GameSettings.AppStoreId());
    if (platform::Application::Platform() == platform::RuntimePlatform::Android)
        return "https://play.google.com/store/apps/details?id=" + id;
    return "https://apps.apple.com/app/id" + id;
}

void ZepGm::OpenStorePage() { platform::Application::OpenURL(StorePageUrl()); }

void ZepGm::Initialize(std::shared_ptr<ZepGmConfig> config) {
    if (IsInitialized()) {
        Log().Error("Already initialized!", "Initialize");
        return;
    }
    FacadeState& state = State();
    state.config = std::move(config);
    // The config is already stored at this point, so a rejected one stays visible through Config()
    // while the status does not change.
    if (!state.config || state.config->GameId() == 0) {
        Log().Error("Please change default gameId to a valid value!");
        return;
    }
    // Set before the wait is registered, so the callback's Initializing comes after it and is not
    // overwritten.
    if (!InternetConnectionController::HasConnection()) SetStatus(InitializationStatus::WaitingToConnectInternet);
    state.connectionWait = InternetConnectionController::DoAfterConnectionAvailable([] {
        Log().Debug("Initialization is started");
        SetStatus(InitializationStatus::Initializing);
        CoroutineController::StartCoroutine(InitializeRoutine());
    });
}

platform::Routine ZepGm::InitializeRoutine() {
    // Checked again because the routine may start long after Initialize, once the connection
    // returns, and another attempt may have succeeded by then.
    if (IsInitialized()) {
        Log().Error("Already initialized!", "InitializeRoutine");
        co_return;
    }
    // This copy keeps the config alive across the suspensions below, even if the state lets go of
    // its own.
    std::shared_ptr<ZepGmConfig> config = State().config;
    if (!config) co_return;
    if (platform::Application::Platform() == platform::RuntimePlatform::IPhonePlayer) {
        std::weak_ptr<ZepGmConfig> weak = config;
        // On iOS the advertising id gets up to 5 seconds of game time to arrive. The condition
        // holds only a weak pointer and ends the wait if the config is gone; after a time-out the
        // handshake goes on regardless.
        co_yield std::make_shared<WaitUntilWithTimeout>(5.0f, [weak] {
            auto c = weak.lock();
            return !c || c->IsAdvertisingIdReceived();
        });
    }

    // Read once, so the log line, the form and advertisingIdSent agree on one value.
    const std::string advertisingId = config->AdvertisingId();
    // Everything about the device and the game except the secret key.
    Log().Debug(RedactSecrets("GameId: " + std::to_string(config->GameId()) +
                              ", PlatformId: " + std::to_string(config->PlatformId()) +
                              ", DeviceId: " + config->DeviceId() + ", AdvertisingId: " + advertisingId +
                              ", UserAge: " + std::to_string(config->UserAge()) + ", Language: " + config->Language() +
                              ", DeviceModel: " + config->DeviceModel() + ", DeviceOs: " + config->DeviceOs()));

    platform::WebForm form = CreateRequest();
    form.AddField("platform", static_cast<int64_t>(config->PlatformId()));
    form.AddField("environment", static_cast<int64_t>(ZepGmConfig::Environment()));
    form.AddField("deviceId", config->DeviceId());
    form.AddField("userAge", static_cast<int64_t>(config->UserAge()));
    form.AddField("lang", config->Language());
    form.AddField("deviceModel", config->DeviceModel());
    form.AddField("deviceOs", config->DeviceOs());
    form.AddField("clientVersion", ValueText::FormatFloat(config->ClientVersion()));
    // Remembered until the answer arrives, because TakeInAnswer records the id as delivered only
    // if this very form carried it.
    const bool advertisingIdSent = !advertisingId.empty();
    if (advertisingIdSent) form.AddField("advertiserId", advertisingId);
    form.AddField("refSource", ZepGmConfig::GetNonEmptyRefSource());
    form.AddField("adjustId", "NotIntegrated");

    const GmSettings& settings = CurrentSettings();
    const std::string base = ZepGmTrackerUrl();
    Log().Debug("Sending INITIALIZATION request to server: " + base);
    int timeout = settings.HandshakeTimeoutSeconds;
    // failedOnce is cleared only by ResetForNewRun, so after one failure each further attempt in
    // the run uses the retry time-out and reports the retrying status.
    if (State().failedOnce) {
        SetStatus(InitializationStatus::RetryingToSolveConnectionProblems);
        timeout = settings.HandshakeRetryTimeoutSeconds;
    }
    State().handshakeTimeout = timeout;
    std::shared_ptr<platform::WebRequest> request = PostToBackend(InitializePath, form, timeout);
    co_yield request;
    Log().Debug("Received initialization response.");

    const platform::WebRequestResult& result = request->Result();
    std::optional<Parameters> parameters;
    // The tests run left to right: the body is parsed only after a 200 without an error, and
    // TakeInAnswer sees only parsed parameters. If any step says no, control falls through to the
    // failure path and its retry.
    if (result.status == 200 && result.error.empty() && ZepGmHelper::GetServerResult(result.body, parameters) &&
        parameters && TakeInAnswer(std::move(*parameters), advertisingIdSent))
        co_return;
    OnInitializationFailed(result.status, result.error, result.body);
}

bool ZepGm::TakeInAnswer(Parameters parameters, bool advertisingIdSent) {
    const JsonValue* playerId = parameters.Find("playerId");
    // ToInt64 lets the id arrive as 42, 42.0 or "42". It is checked before any state is written,
    // so a refused answer leaves the earlier parameters alone.
    const std::optional<int64_t> id = playerId ? ValueText::ToInt64(*playerId) : std::nullopt;
    if (!id || *id == 0) {
        // Without a player id the run could never count as initialized: treat it as a refusal.
        Log().Error("Initialization answer has no valid playerId");
        return false;
    }
    FacadeState& state = State();
    state.parameters = std::move(parameters);
    const Parameters& answer = state.parameters;
    // From here on IsInitialized is true, which SetServerTime and the handlers of Initialized rely
    // on.
    PlayerId = *id;

    if (const JsonValue* abTestId = answer.Find("abTestId")) {
        if (auto value = ValueText::ToInt64(*abTestId)) state.config->AbTestId = static_cast<int32_t>(*value);
        // The group is read only when the answer also has an abTestId; a value that is not a whole
        // number leaves the config's field unchanged.
        if (const JsonValue* group = answer.Find("abTestGroup"))
            if (auto value = ValueText::ToInt64(*group)) state.config->AbTestGroup = static_cast<int32_t>(*value);
    }
    if (advertisingIdSent) platform::Prefs::SetInt(ZepGmConfig::AdvertisingIdUpdatedKey, 1);

    if (const JsonValue* received = answer.Find("gameSettings")) {
        // Carried as JSON text; an object sent as such is read the same way.
        const ZepGmGameSettings incoming = received->IsObject()
                                               ? ZepGmGameSettings::FromJson(*received)
                                               : ZepGmGameSettings::FromJsonText(ValueText::Of(*received));
        GameSettings.CopyFrom(incoming);
    } else {
        Log().Warning("Initialization answer has no gameSettings; the local ones stay");
    }

    if (const JsonValue* serverTime = answer.Find("serverTime"))
        if (auto ms = ValueText::ToInt64(*serverTime))
            SetServerTime(ZephyrUtils::DateTimeExtensions::FromUnixTimestamp(*ms));

    // Raised last, once parameters, settings and server clock are in place, so handlers find
    // complete data; Status() still gives the earlier value while they run.
    Initialized().Raise(state.parameters, GameSettings);
    SetStatus(InitializationStatus::Initialized);
    Log().Debug("Initialization to GM server completed! PlayerId: " + std::to_string(PlayerId));
    return true;
}

void ZepGm::OnInitializationFailed(long status, const std::string& error, const std::string& body) {
    // The body is logged as received, so it goes through RedactSecrets together with the rest of
    // the message.
    Log().Error(RedactSecrets("Initialization FAILED!\nresponseCode: " + std::to_string(status) + "\nerror: " + error +
                              "\ntext: " + body));
    FacadeState& state = State();
    state.failedOnce = true;
    std::shared_ptr<ZepGmConfig> config = state.config;
    CoroutineController::DoAfterGivenTime(
        RetryInterval,
        [config, generation = runGeneration] {
            if (generation == runGeneration) Initialize(config);
        },
        std::nullopt, false, true);
    // Comes after the retry is scheduled, so a StatusChanged handler that calls ResetForNewRun
    // also cancels the effect of that retry.
    SetStatus(InitializationStatus::Failed);
}

void ZepGm::ResetForNewRun() {
    ++runGeneration;
    ResetTransportNotes();
    FacadeState& state = State();
    state.connectionWait.Disconnect();
    // Replaces the state directly instead of going through SetStatus, so no handler hears of the
    // return to NotStarted. It also drops the config and remote settings held here: do not keep a
    // plain pointer from Config() or a reference from RemoteSettings() across a reset.
    state = FacadeState{};
    // Only the facade's share of each service is released; a service lives on while other code
    // still holds a pointer to it.
    Reporting.reset();
    LiveTune.reset();
    PlayerProgress.reset();
    PlayerId = 0;
    GameSettings = ZepGmGameSettings();
    SimulatePlatform = 0;
    Initialized().Clear();
    StatusChanged().Clear();
    ZepGmRemoteSettings::ResetSettings();
    ZepGmControllerBase::ResetStartupGate();
    ZepGmControllerBase::PauseStateChanged().Clear();
    ZepGmControllerBase::FocusStateChanged().Clear();
    ZepGmControllerBase::ApplicationQuit().Clear();
    ZepGmControllerBase::UpdateRequired().Clear();
    ZepGmControllerBase::ResolutionChanged().Clear();
    InternetConnectionController::Reset();
}

const char* ToString(ZepGm::InitializationStatus status) {
    switch (status) {
        case ZepGm::InitializationStatus::Failed:
            return "Failed";
        case ZepGm::InitializationStatus::NotStarted:
            return "NotStarted";
        case ZepGm::InitializationStatus::Initializing:
            return "Initializing";
        case ZepGm::InitializationStatus::RetryingToSolveConnectionProblems:
            return "RetryingToSolveConnectionProblems";
        case ZepGm::InitializationStatus::WaitingToConnectInternet:
            return "WaitingToConnectInternet";
        case ZepGm::InitializationStatus::Initialized:
            return "Initialized";
    }
    // Reached only by a value outside the enumerators. The switch has no default, so compilers can
    // warn when a new status is not handled.
    return "Unknown";
}

}  // namespace ZephyrGM
