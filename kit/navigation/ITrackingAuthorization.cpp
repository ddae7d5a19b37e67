/*
 * Adapts the kit's static tracking controller to the interface the screens use. Each call is
 * passed straight on, so the events handed out are the controller's own and are shared by every
 * subscriber.
 */
#include "kit/navigation/ITrackingAuthorization.h"

namespace ZephyrNavigation {

namespace {

class ZepGmTracking final : public ITrackingAuthorization {
public:
    platform::Event<bool, bool>& CustomUiAuthorizationInitiated() override {
        return ZephyrGM::ZepGmIDFAController::IDFACustomUiAuthorizationInitiated();
    }
    platform::Event<ZephyrGM::IDFAAuthorizationStatus>& AuthorizationStatusChanged() override {
        return ZephyrGM::ZepGmIDFAController::AuthorizationStatusChanged();
    }
    void RequestAuthorization(bool openedAtStart, bool isInitial) override {
        ZephyrGM::ZepGmIDFAController::RequestAuthorization(openedAtStart, isInitial);
    }
    void ExecuteCallback() override { ZephyrGM::ZepGmIDFAController::ExecuteCallback(); }
};

}  // namespace

ITrackingAuthorization& ZepGmTrackingAuthorization() {
    // Built on the first call and kept until the program ends, so callers may hold its address.
    static ZepGmTracking tracking;
    return tracking;
}

}  // namespace ZephyrNavigation
