/*
 * Carries the tracking-authorization flow on a platform that shows no dialog. Initialize creates
 * four remote switches as one group, and their accessors give null until it has run. An attempt
 * stores its callback, logs, and runs the callback before it returns, so the caller goes on at
 * once. A request is remembered in the preferences, which outlive both the process and Reset.
 */
#include "kit/backend/ZepGmIDFAController.h"

#include "kit/backend/RemoteVariable.h"
#include "kit/backend/ZepGm.h"
#include "platform/core/ProcessState.h"
#include "platform/prefs/Prefs.h"

namespace ZephyrGM {

namespace {

// Owns the four switches together, so that assigning a fresh Switches frees them all in one step.
struct Switches {
    std::unique_ptr<RemoteInt> interval;
    std::unique_ptr<RemoteInt> initialThreshold;
    std::unique_ptr<RemoteBool> enabled;
    std::unique_ptr<RemoteBool> withCustomUi;
};

Switches& TheSwitches() {
    static Switches switches;
    return switches;
}

}  // namespace

platform::Event<IDFAAuthorizationStatus>& ZepGmIDFAController::AuthorizationStatusChanged() {
    static platform::StaticEvent<IDFAAuthorizationStatus> event;
    return event;
}
platform::Event<bool, bool>& ZepGmIDFAController::IDFACustomUiAuthorizationInitiated() {
    static platform::StaticEvent<bool, bool> event;
    return event;
}
platform::Event<bool, bool, int>& ZepGmIDFAController::IDFANativeUiAuthorizationInitiated() {
    static platform::StaticEvent<bool, bool, int> event;
    return event;
}

ZephyrLog::ZepLog& ZepGmIDFAController::Log() {
    static ZephyrLog::ZepLog log("ZepGmIDFAController", ZephyrLog::DebugLevels::Debug);
    return log;
}

void ZepGmIDFAController::Initialize() {
    Switches& s = TheSwitches();
    // The first pointer stands for the whole group, here and in IsInitialized; a second call would
    // otherwise replace switches whose raw pointers callers may still hold.
    if (s.interval) return;
    s.interval = std::make_unique<RemoteInt>("idfaAuthorizationInterval", 3);
    s.initialThreshold = std::make_unique<RemoteInt>("idfaAuthorizationInitialThreshold", 1);
    s.enabled = std::make_unique<RemoteBool>("idfaAuthorizationEnabled", true);
    s.withCustomUi = std::make_unique<RemoteBool>("idfaAuthorizationWithCustomUi", false);
}

bool ZepGmIDFAController::IsInitialized() { return TheSwitches().interval != nullptr; }
RemoteInt* ZepGmIDFAController::AuthorizationInterval() { return TheSwitches().interval.get(); }
RemoteInt* ZepGmIDFAController::AuthorizationInitialThreshold() { return TheSwitches().initialThreshold.get(); }
RemoteBool* ZepGmIDFAController::AuthorizationEnabled() { return TheSwitches().enabled.get(); }
RemoteBool* ZepGmIDFAController::AuthorizationWithCustomUi() { return TheSwitches().withCustomUi.get(); }

void ZepGmIDFAController::TryToInitiateAuthorization(bool, bool, std::function<void()> callback) {
    _pendingCallback = std::move(callback);
    IsAuthorizationNeeded();
    ExecuteCallback();
}

void ZepGmIDFAController::ExecuteCallback() {
    // The callback is taken out of its slot before it runs, so one that starts another attempt can
    // store its successor without running itself again.
    auto callback = _pendingCallback.Take();
    if (callback) callback();
}

bool ZepGmIDFAController::IsAuthorizationNeeded() {
    Log().Debug("Request Authorization is ONLY avaliable in iOS");
    return false;
}

void ZepGmIDFAController::RequestAuthorization(bool, bool) {
    // Without the switches (start-up step not run) the default applies: enabled.
    const RemoteBool* enabled = AuthorizationEnabled();
    if (enabled && !enabled->Value()) return;
    // Once the flag is stored, later requests end here, without another write or log line.
    if (IDFAAuthorizationRequested()) return;
    platform::Prefs::SetInt(AuthorizationRequestedKey, 1);
    IsAuthorizationNeeded();
}

void ZepGmIDFAController::TriggerRequestAuthorization(bool atStart, bool isInitial) {
    const RemoteBool* custom = AuthorizationWithCustomUi();
    if (!custom || !custom->Value())
        RequestAuthorization(false, false);
    else
        IDFACustomUiAuthorizationInitiated().Raise(atStart, isInitial);
}

bool ZepGmIDFAController::IDFAAuthorizationRequested() {
    // A key that was never written reads as 0 and so counts as not requested.
    return platform::Prefs::GetInt(AuthorizationRequestedKey, 0) == 1;
}
bool ZepGmIDFAController::IDFAAuthorizationInGameInitialShown() {
    return platform::Prefs::GetInt(InGameInitialShownKey, 0) == 1;
}
int ZepGmIDFAController::TotalTryCount() { return platform::Prefs::GetInt(TotalTryCountKey, 0); }

void ZepGmIDFAController::Reset() {
    // Destroys the remote switches, so pointers obtained from the accessors earlier are invalid
    // from here on. The stored preference flags stay as they are.
    TheSwitches() = Switches{};
    _pendingCallback = {};
    _status = IDFAAuthorizationStatus::NotNecessary;
    AuthorizationStatusChanged().Clear();
    IDFACustomUiAuthorizationInitiated().Clear();
    IDFANativeUiAuthorizationInitiated().Clear();
}

}  // namespace ZephyrGM
