/*
 * Drives the backend client through the application's life. OnAwake sets up the ZepGm facade, then
 * OnBegin starts the client with a fresh ZepGmConfig and waits at the start-up gate. The gate
 * opens once the remote settings are ready, and OnStartupGateOpened then starts authorization and
 * checks the minimum version. Pause, focus, quit and resolution changes go out as static events,
 * with pause and focus held back during the first frame. Callbacks that use the controller check
 * _alive first, since they may run after it is gone.
 */
#include "kit/backend/ZepGmControllerBase.h"

#include <cmath>

#include "kit/backend/GmSettings.h"
#include "kit/backend/IZepGmServices.h"
#include "kit/backend/RemoteVariable.h"
#include "kit/backend/ValueText.h"
#include "kit/backend/ZepGm.h"
#include "kit/backend/ZepGmConfig.h"
#include "kit/backend/ZepGmLiveTune.h"
#include "kit/backend/ZepGmRemoteSettings.h"
#include "kit/runtime/InternetConnectionController.h"
#include "kit/runtime/coroutines/CoroutineController.h"
#include "platform/app/Application.h"
#include "platform/core/ProcessState.h"
#include "platform/scene/GameObject.h"
#include "platform/screen/Screen.h"

namespace ZephyrGM {

using ZephyrCoroutine::CoroutineController;

namespace {

// Copies the settings in force at construction; settings applied later do not reach this
// controller.
ZepGmControllerValues ValuesFromSettings() {
    const GmSettings& settings = CurrentSettings();
    return ZepGmControllerValues{settings.GameId, settings.SecretKey, settings.Game};
}

}  // namespace

ZepGmControllerBase::ZepGmControllerBase(IZepGmServices* services)
    : ZepGmControllerBase(ValuesFromSettings(), services) {}

ZepGmControllerBase::ZepGmControllerBase(ZepGmControllerValues values, IZepGmServices* services)
    : Log("ZepGmControllerBase", ZephyrLog::DebugLevels::Debug),
      _idfaAuthenticationOnInitialize(std::make_unique<RemoteBool>("idfaAuthenticationOnInitialize", true)),
      _values(std::move(values)),
      _services(services) {}

// Clearing the value matters beside the weak pointers expiring: a callback that has already locked
// its token keeps the flag itself alive, and must still read false.
ZepGmControllerBase::~ZepGmControllerBase() { *_alive = false; }

// A function-local static is created at first use and shared by the whole process, so listeners
// can subscribe before a controller exists. The other events below work the same way.
platform::Event<bool>& ZepGmControllerBase::PauseStateChanged() {
    static platform::StaticEvent<bool> event;
    return event;
}
platform::Event<bool>& ZepGmControllerBase::FocusStateChanged() {
    static platform::StaticEvent<bool> event;
    return event;
}
platform::Event<>& ZepGmControllerBase::ApplicationQuit() {
    static platform::StaticEvent<> event;
    return event;
}
platform::Event<>& ZepGmControllerBase::UpdateRequired() {
    static platform::StaticEvent<> event;
    return event;
}
platform::Event<int, int>& ZepGmControllerBase::ResolutionChanged() {
    static platform::StaticEvent<int, int> event;
    return event;
}

void ZepGmControllerBase::OnAwake() {
    gameObject().SetSurvivesSceneLoad(true);
    // Holds back pause and focus events until the callback below has run after a fixed update.
    _isFirstFrame = true;
    std::weak_ptr<bool> alive = _alive;
    CoroutineController::DoAfterFixedUpdate([this, alive] {
        auto token = alive.lock();
        if (!token || !*token) return;
        _isFirstFrame = false;
        Log.Debug("First frame finished!");
    });

    ZephyrUtils::InternetConnectionController::Initialize();

    std::string storeId;
    const platform::RuntimePlatform runtime = platform::Application::Platform();
    // Android and the Windows editor use the application identifier, iOS the id from the settings;
    // elsewhere storeId stays empty.
    if (runtime == platform::RuntimePlatform::Android || runtime == platform::RuntimePlatform::WindowsEditor)
        storeId = platform::Application::Identifier();
    else if (runtime == platform::RuntimePlatform::IPhonePlayer)
        storeId = _values.Settings.AppStoreId;
    ZepGmGameSettings gameSettings(storeId, _values.Settings.LegacyMarketingEnabled,
                                   _values.Settings.SubscriptionEnabled, _values.Settings.PersistentProgressEnabled);
    // The temporary is built for what its constructor does and dropped at once; later code reaches
    // ZepGm through its static members.
    ZepGm{std::move(gameSettings), _services};

    if (_services)
        _qualityConnection = _services->SubscribeQualitySettingsApplied([this, alive](int qualitySetting) {
            auto token = alive.lock();
            if (token && *token) OnQualitySettingsApplied(qualitySetting);
        });
}

void ZepGmControllerBase::OnDestroyed() { _qualityConnection.Disconnect(); }

void ZepGmControllerBase::OnBegin() {
    // Must come before the gate action: if the gate is already open, OnStartupGateOpened runs
    // inside this call and asks ZepGm for its state.
    Initialize();
    std::weak_ptr<bool> alive = _alive;
    _gateConnection = DoAfterInitialized([this, alive] {
        auto token = alive.lock();
        if (token && *token) OnStartupGateOpened();
    });
}

void ZepGmControllerBase::Initialize() {
    Log.Debug("Initializing");
    auto config = std::make_shared<ZepGmConfig>(_values.GameId, _values.SecretKey);
    // Registered before the client starts, so the handler is in place however soon the settings
    // are ready. It captures nothing and so needs no _alive check.
    ZepGm::RemoteSettings().DoAfterInitialized([] { SetIsInitialized(true); });
    ZepGm::Initialize(std::move(config));
}

void ZepGmControllerBase::OnStartupGateOpened() {
    if (_idfaAuthenticationOnInitialize->Value() && _services) _services->TryToInitiateAuthorizationAtStart();
    // An empty result, meaning the version could not be checked, counts as no update required. The
    // event only informs listeners; the gate is already open by then.
    std::optional<bool> required = IsUpdateRequired();
    if (required && *required) {
        Log.Error("Min Client Version requirement does NOT satisfied!");
        UpdateRequired().Raise();
    }
}

std::optional<bool> ZepGmControllerBase::IsUpdateRequired() const {
    if (!ZepGm::IsInitialized()) {
        Log.Error("Zephyr GM is not initialized yet!");
        return std::nullopt;
    }
    const ZepGmConfig* config = ZepGm::Config();
    const float clientVersion = config ? config->ClientVersion() : 0.0f;
    const float minClientVersion = ZepGm::GameSettings.MinClientVersion();
    Log.Debug("ClientVersion: " + ValueText::FormatFloat(clientVersion));
    Log.Debug("MinClientVersion: " + ValueText::FormatFloat(minClientVersion));
    // Strictly above, so equal versions pass: a minimum of 1.4 against client 1.3 gives true, 1.3
    // against 1.3 false. Without a config the client counts as 0, below any positive minimum.
    return minClientVersion > clientVersion;
}

void ZepGmControllerBase::OnAppPause(bool paused) {
    Log.Debug(std::string("OnApplicationPause: ") + (paused ? "True" : "False"));
    // Written on pausing only, so a resume leaves the date of the last pause in place. It precedes
    // the event, so pause handlers already read the new date.
    if (paused && !_isFirstFrame) ZepGmConfig::WriteDate(ZepGmConfig::LastActiveAtKey, ZepGmConfig::UtcNow());
    if (_isFirstFrame) {
        Log.Debug("On first frame. Will not fire Pause event.");
        return;
    }
    PauseStateChanged().Raise(paused);
}

void ZepGmControllerBase::OnAppFocus(bool focused) {
    Log.Debug(std::string("OnApplicationFocus: ") + (focused ? "True" : "False"));
    if (_isFirstFrame) {
        Log.Debug("On first frame. Will not fire Focus event.");
        return;
    }
    FocusStateChanged().Raise(focused);
}

void ZepGmControllerBase::OnAppQuit() {
    // Unlike a pause, quitting during the first frame still records the date, provided a config
    // exists.
    if (ZepGm::Config()) ZepGmConfig::WriteDate(ZepGmConfig::LastActiveAtKey, ZepGmConfig::UtcNow());
    ApplicationQuit().Raise();
}

void ZepGmControllerBase::OnQualitySettingsApplied(int qualitySetting) {
    const float multiplier = ZepGmLiveTune::ResolutionMultiplier(qualitySetting);
    Log.Debug("QualitySetting: " + std::to_string(qualitySetting) + "Multiplier: " + ValueText::FormatFloat(multiplier),
              "ApplyQualitySettings");
    // With LiveTune present, scaling starts from the initial size rather than the current one, so
    // repeated changes do not add up: 0.5 applied twice to 1920 gives 960 both times, not 480.
    const int initialWidth = ZepGm::LiveTune ? ZepGm::LiveTune->InitialWidth() : platform::Screen::width();
    const int initialHeight = ZepGm::LiveTune ? ZepGm::LiveTune->InitialHeight() : platform::Screen::height();
    // In the default rounding mode nearbyint takes halves to the even number: 0.75 of 1334 by 750
    // is 1000.5 by 562.5 and becomes 1000 by 562.
    const int width = static_cast<int>(std::nearbyint(multiplier * static_cast<float>(initialWidth)));
    const int height = static_cast<int>(std::nearbyint(multiplier * static_cast<float>(initialHeight)));
    // Full screen: the render resolution is scaled up to the whole surface.
    platform::Screen::SetResolution(width, height);
    Log.Debug("Resolution is set. W: " + std::to_string(width) + ", H: " + std::to_string(height));
    if (width != initialWidth || height != initialHeight) {
        Log.Debug("Resolution is changed!");
        ResolutionChanged().Raise(width, height);
    }
}

}  // namespace ZephyrGM
