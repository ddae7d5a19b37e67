#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kit/backend/GameSettings.h"
#include "kit/runtime/SingletonBehaviour.h"
#include "kit/runtime/ZepLog.h"
#include "platform/core/Event.h"
#include "platform/core/ProcessState.h"

namespace ZephyrGM {

class IZepGmServices;
class RemoteBool;

// The scene values of the backend controller: the game's identity at the backend and its local
// settings. The secret key is handed in at run time (from the settings file or the environment).
struct ZepGmControllerValues {
    int32_t GameId = 0;
    std::string SecretKey;
    GameSettings Settings;
};

// The backend controller: lives for the whole run, starts the backend client, runs the
// handshake, relays pause/focus/quit and opens the start-up gate once remote settings are ready.
// The start-up scene holds exactly one (ZephyrGames::ZepGmController).
class ZepGmControllerBase : public ZephyrUtils::SingletonBehaviour<ZepGmControllerBase> {
public:
    // Takes its values from the settings in force (ApplySettings / CurrentSettings). `services`
    // are built on the ZepGm facade at set-up (CreateBackendController hands the kit's own);
    // without them the controller runs the handshake alone.
    explicit ZepGmControllerBase(IZepGmServices* services = nullptr);
    explicit ZepGmControllerBase(ZepGmControllerValues values, IZepGmServices* services = nullptr);
    ~ZepGmControllerBase() override;

    // ---- Start-up gate: the game starts when it opens. ----
    static bool IsInitialized();
    // Storing a new value raises Initialized; storing the current value does nothing.
    static void SetIsInitialized(bool value);
    static platform::Event<>& Initialized();
    // Runs action now when the gate is open, else once at the first Initialized raised while open.
    // Disconnecting the returned connection cancels a pending action.
    static platform::Connection DoAfterInitialized(std::function<void()> action);
    // Closes the gate and drops its handlers (a fresh run inside one process, e.g. tests).
    static void ResetStartupGate();

    // ---- Relays for the other backend services. ----
    static platform::Event<bool>& PauseStateChanged();
    static platform::Event<bool>& FocusStateChanged();
    static platform::Event<>& ApplicationQuit();
    static platform::Event<>& UpdateRequired();
    static platform::Event<int, int>& ResolutionChanged();

    // None before a successful handshake; else whether the backend's minimum version is above ours.
    std::optional<bool> IsUpdateRequired() const;

    // True from creation until one physics step has passed.
    bool IsFirstFrame() const { return _isFirstFrame; }
    const ZepGmControllerValues& Values() const { return _values; }

    // Remote switch "idfaAuthenticationOnInitialize" (default true).
    RemoteBool& IdfaAuthenticationOnInitialize() { return *_idfaAuthenticationOnInitialize; }

protected:
    void OnAwake() override;
    void OnDestroyed() override;
    void OnBegin() override;
    void OnAppPause(bool paused) override;
    void OnAppFocus(bool focused) override;
    void OnAppQuit() override;
    virtual void OnQualitySettingsApplied(int qualitySetting);

    ZephyrLog::ZepLog Log;

private:
    void Initialize();
    void OnStartupGateOpened();

    std::unique_ptr<RemoteBool> _idfaAuthenticationOnInitialize;
    ZepGmControllerValues _values;
    IZepGmServices* _services;
    bool _isFirstFrame = false;
    platform::ScopedConnection _gateConnection;
    platform::ScopedConnection _qualityConnection;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);

    static inline platform::ResetEntry _resetGate{[] { ResetStartupGate(); }};
};

}  // namespace ZephyrGM
