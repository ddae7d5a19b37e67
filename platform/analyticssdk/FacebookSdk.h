#pragma once

#include "platform/core/ProcessState.h"

#include <functional>
#include <string>

namespace platform {

// The Facebook SDK as the game sees it. Initialization completes on the next engine frame (at
// once when no engine runs); it fails when no app id is configured. App activations are
// written to the Facebook outbox with the advertiser-tracking flag in force.
class FacebookSdk {
public:
    using InitDelegate = std::function<void()>;
    // true: the game is shown; false: the SDK's own screens cover it.
    using HideGameDelegate = std::function<void(bool isGameShown)>;

    static constexpr const char* DefaultAppId = "inkstride";

    static bool IsInitialized() { return _initialized; }
    static bool IsInitializing() { return _initializing; }
    static void Init(InitDelegate onInitComplete, HideGameDelegate onHideGame);
    static void ActivateApp();
    static int ActivationCount() { return _activations; }

    static bool AdvertiserTrackingEnabled() { return _advertiserTracking; }
    static void SetAdvertiserTrackingEnabled(bool enabled);

    // The application id from the settings; an empty id makes initialization fail.
    static void SetAppId(std::string appId) { _appId = std::move(appId); }
    static const std::string& AppId() { return _appId; }

    // Delivers the shown/hidden notice to the game, as the SDK does around its own screens.
    static void NotifyGameShown(bool isGameShown);

    static void Reset();

private:
    static void CompleteInit();

    static inline bool _initialized = false;
    static inline bool _initializing = false;
    static inline bool _advertiserTracking = false;
    static inline int _activations = 0;
    static inline std::string _appId = DefaultAppId;
    static inline InitDelegate _onInitComplete;
    static inline HideGameDelegate _onHideGame;
    static inline ResetEntry _reset{[] { Reset(); }};
};

}  // namespace platform
