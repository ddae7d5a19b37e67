#pragma once

#include <string>

#include "platform/core/Event.h"
#include "platform/core/ProcessState.h"

namespace ZephyrNavigation {

class ITrackingAuthorization;

// Start-up glue of the common screens: a required update registers the update popup at the
// front of the popup line; a request for the custom tracking overlay opens it, or waits for the
// active overlay to close.
class CommonUiController {
public:
    // Subscribes to the backend's update-required event and, when given, the tracking
    // controller's overlay request. Safe to call again: only missing subscriptions are made.
    static void Initialize(ITrackingAuthorization* tracking = nullptr);
    // Drops the subscriptions and the stored flags (a fresh run inside one process).
    static void Reset();

    static void OnUpdateRequired();
    static void OnIDFACustomUiAuthorizationInitiated(bool openedAtStart, bool isInitial);
    static void OverlayOnClosed(const std::string& contentType);

    static bool OpenedAtStart() { return _openedAtStart; }
    static bool IsInitial() { return _isInitial; }

private:
    static void OpenTrackingOverlay();

    static inline bool _openedAtStart = false;
    static inline bool _isInitial = false;
    static inline platform::ScopedConnection _updateRequired;
    static inline platform::ScopedConnection _customUiInitiated;
    static inline platform::ScopedConnection _overlayClosed;
    static inline platform::ResetEntry _reset{[] { Reset(); }};
};

}  // namespace ZephyrNavigation
