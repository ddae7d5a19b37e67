#pragma once

#include <functional>
#include <memory>

#include "kit/runtime/ZepLog.h"
#include "platform/core/Event.h"
#include "platform/core/ProcessState.h"

namespace ZephyrGM {

class RemoteBool;
class RemoteInt;

enum class IDFAAuthorizationStatus { NotNecessary = -1, NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

// The one place the system asks about tracking authorization. This platform needs none: the
// status is NotNecessary, every attempt completes at once and no event is ever raised.
class ZepGmIDFAController {
public:
    static constexpr const char* AuthorizationRequestedKey = "idfaAuthorizationRequested";
    static constexpr const char* TotalTryCountKey = "idfaAuthorizationTotalTryCount";
    static constexpr const char* InGameInitialShownKey = "idfaAuthorizationInGameInitialShown";

    static platform::Event<IDFAAuthorizationStatus>& AuthorizationStatusChanged();
    // (atStart, isInitial): the game's own overlay should ask.
    static platform::Event<bool, bool>& IDFACustomUiAuthorizationInitiated();
    // (atStart, isInitial, count): the platform dialog is shown.
    static platform::Event<bool, bool, int>& IDFANativeUiAuthorizationInitiated();

    static IDFAAuthorizationStatus AuthorizationStatus() { return _status; }

    // Creates the remote switches; run once at application start-up (later calls do nothing).
    static void Initialize();
    static bool IsInitialized();
    static RemoteInt* AuthorizationInterval();
    static RemoteInt* AuthorizationInitialThreshold();
    static RemoteBool* AuthorizationEnabled();
    static RemoteBool* AuthorizationWithCustomUi();

    // Stores the callback, asks whether authorization is needed, then runs the callback.
    static void TryToInitiateAuthorization(bool overrideInterval, bool atStart, std::function<void()> callback);
    // Runs the stored callback once and forgets it.
    static void ExecuteCallback();
    // Logs "Request Authorization is ONLY avaliable in iOS"; false.
    static bool IsAuthorizationNeeded();
    // Stores "idfaAuthorizationRequested" once when enabled; no dialog exists here.
    static void RequestAuthorization(bool atStart, bool isInitial);

    static bool IDFAAuthorizationRequested();
    static bool IDFAAuthorizationInGameInitialShown();
    static int TotalTryCount();

    static ZephyrLog::ZepLog& Log();
    // Drops the switches, callback and handlers (a fresh run inside one process).
    static void Reset();

private:
    static void TriggerRequestAuthorization(bool atStart, bool isInitial);

    static inline IDFAAuthorizationStatus _status = IDFAAuthorizationStatus::NotNecessary;
    static inline platform::StaticHook<void()> _pendingCallback;
    static inline platform::ResetEntry _reset{[] { Reset(); }};
};

}  // namespace ZephyrGM
