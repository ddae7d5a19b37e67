#pragma once

#include <functional>

#include "platform/core/Event.h"
#include "platform/core/ProcessState.h"

namespace ZephyrNavigation {

// What the common screens need of the tracking-authorization controller: its request to show
// the custom overlay, its status change and its two operations. The controller raises the
// events and installs the operations; without it the overlay's buttons only close it.
struct TrackingAuthorizationLink {
    // (openedAtStart, isInitial)
    static platform::Event<bool, bool>& CustomUiAuthorizationInitiated() {
        static platform::StaticEvent<bool, bool> event;
        return event;
    }
    // The new status as its number (-1 not necessary … 3 authorized).
    static platform::Event<int>& AuthorizationStatusChanged() {
        static platform::StaticEvent<int> event;
        return event;
    }
    static inline platform::StaticHook<void(bool openedAtStart, bool isInitial)> RequestAuthorization;
    static inline platform::StaticHook<void()> ExecuteCallback;
};

}  // namespace ZephyrNavigation
