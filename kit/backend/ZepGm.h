#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "kit/backend/ZepGmConfig.h"
#include "kit/backend/ZepGmGameSettings.h"
#include "kit/runtime/DateTimeExtensions.h"
#include "kit/runtime/JsonValue.h"
#include "kit/runtime/ZepLog.h"
#include "platform/core/Event.h"
#include "platform/core/ProcessState.h"
#include "platform/net/WebForm.h"
#include "platform/routines/Routine.h"

namespace ZephyrGM {

class IZepGmServices;
class ZepGmRemoteSettings;
class ZepGmReporting;
class ZepGmLiveTune;
class ZepGmPlayerProgress;

// The backend state shared by every backend service: the initialization status machine, the
// player id, the handshake's parameters and game settings, the server clock, the services and
// the form every request starts from. All static; constructing it sets up the services.
class ZepGm {
public:
    enum class InitializationStatus {
        Failed = -1,
        NotStarted = 0,
        Initializing = 1,
        RetryingToSolveConnectionProblems = 2,
        WaitingToConnectInternet = 3,
        Initialized = 5,
    };
    using Parameters = ZephyrUtils::JsonObject;
    using InitializedHandler = std::function<void(const Parameters&, const ZepGmGameSettings&)>;

    static constexpr const char* ClientApiVersion = "1.2";
    static constexpr float RetryInterval = 10.0f;
    static constexpr const char* InitializePath = "/initialize";

    // Stores the game settings and has `services` (when given) build the services on the facade;
    // the object itself is not kept.
    ZepGm(ZepGmGameSettings gameSettings, IZepGmServices* services);

    // Raised once per successful handshake, before Status becomes Initialized.
    static platform::Event<const Parameters&, const ZepGmGameSettings&>& Initialized();
    static platform::Event<InitializationStatus>& StatusChanged();

    static inline std::shared_ptr<ZepGmReporting> Reporting;
    static inline std::shared_ptr<ZepGmLiveTune> LiveTune;
    static inline std::shared_ptr<ZepGmPlayerProgress> PlayerProgress;
    // Assigned by the backend; 0 until a handshake succeeds.
    static inline int64_t PlayerId = 0;
    static inline ZepGmGameSettings GameSettings;
    // Platform id sent when the platform is neither iOS nor Android.
    static inline int32_t SimulatePlatform = 0;

    // PlayerId is set (not derived from Status).
    static bool IsInitialized();
    static InitializationStatus Status();
    static ZepGmConfig* Config();
    static std::shared_ptr<ZepGmConfig> SharedConfig();
    // Created on first read.
    static ZepGmRemoteSettings& RemoteSettings();
    // The whole parsed answer of the last successful handshake.
    static const Parameters& GetParameters();
    // The backend base URL (setting "trackerUrl").
    static const std::string& ZepGmTrackerUrl();
    static bool HasFailedOnce();

    // The current UTC time corrected by the server clock once initialized.
    static ZephyrUtils::DateTime ServerTimeNow();
    static ZephyrUtils::DateTime ServerTime();
    // Local UTC clock minus server clock, when the server time arrived.
    static std::chrono::milliseconds ServerClientTimeDifference();

    // Starts the handshake (at once when connected, else when the connection returns).
    static void Initialize(std::shared_ptr<ZepGmConfig> config);

    static platform::Connection DoAfterInitialized(InitializedHandler action);
    static platform::Connection DoAfterInitialized(std::function<void()> action);

    // A new form: "clientApiVersion", "secretKey", "gameId", in this order.
    static platform::WebForm CreateRequest();

    // The store page of the game (Google Play on Android, else the App Store).
    static std::string StorePageUrl();
    static void OpenStorePage();

    // Seconds of the handshake attempt in flight (or the last one): the setting
    // "handshakeTimeout" (5) on the first attempt, "handshakeRetryTimeout" (10) after a failure.
    static int HandshakeTimeout();

    static ZephyrLog::ZepLog& Log();

    // Forgets every state, service, handler and the remote settings; closes the start-up gate
    // and resets the connectivity monitor (a fresh run inside one process, e.g. tests).
    static void ResetForNewRun();

private:
    friend class ZepGmRemoteSettings;

    static void SetStatus(InitializationStatus status);
    static platform::Routine InitializeRoutine();
    static void OnInitializationFailed(long status, const std::string& error, const std::string& body);
    static bool TakeInAnswer(Parameters parameters, bool advertisingIdSent);
    static void SetServerTime(ZephyrUtils::DateTime serverTime);

    // A fresh process: a new run.
    static inline platform::ResetEntry _reset{[] { ResetForNewRun(); }};
};

const char* ToString(ZepGm::InitializationStatus status);

}  // namespace ZephyrGM
