#pragma once

#include "kit/backend/ZepGmIDFAController.h"
#include "kit/runtime/ZepLog.h"
#include "platform/core/Event.h"
#include "platform/core/ProcessState.h"

namespace ZephyrFacebook {

// Start-up glue for the Facebook SDK: initializes it, sets whether advertiser tracking is
// allowed and activates the app. Freezes the game while the SDK's own screens cover it.
class ZepFacebookController {
public:
    // Run once at application start-up.
    static void OnStartup();

    static ZephyrLog::ZepLog& Log();
    // Drops a pending wait for the authorization status (a fresh run inside one process).
    static void Reset();

private:
    static void OnInitComplete();
    static void OnHideGame(bool isGameShown);
    static void OnInitialized();
    static void OnAuthorizationStatusChanged(ZephyrGM::IDFAAuthorizationStatus status);
    static void ActivateApp();

    static inline platform::ScopedConnection _statusChanged;
    static inline platform::ResetEntry _reset{[] { Reset(); }};
};

}  // namespace ZephyrFacebook
