#pragma once

#include "kit/backend/ZepGmIDFAController.h"
#include "platform/core/Event.h"

namespace ZephyrNavigation {

// What the common screens need of the tracking-authorization controller: its request to show
// the custom overlay, its status change and its two operations. Handed to the common screens
// when the scene is built; without one the overlay's buttons only close it.
class ITrackingAuthorization {
public:
    virtual ~ITrackingAuthorization() = default;
    // (openedAtStart, isInitial)
    virtual platform::Event<bool, bool>& CustomUiAuthorizationInitiated() = 0;
    virtual platform::Event<ZephyrGM::IDFAAuthorizationStatus>& AuthorizationStatusChanged() = 0;
    virtual void RequestAuthorization(bool openedAtStart, bool isInitial) = 0;
    virtual void ExecuteCallback() = 0;
};

// The kit's own controller (ZepGmIDFAController) behind the interface; it holds no state.
ITrackingAuthorization& ZepGmTrackingAuthorization();

}  // namespace ZephyrNavigation
