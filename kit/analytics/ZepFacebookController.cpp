/*
 * Takes the Facebook SDK from start-up to an activated app. OnStartup initializes the SDK or, if
 * that is already done, goes straight to OnInitialized, which settles the advertiser tracking flag
 * and then activates the app. While the user's tracking choice is still open, activation waits in
 * a single static subscription until the status changes. On both routes the tracking flag is set
 * before activation.
 */
#include "kit/analytics/ZepFacebookController.h"

#include "platform/analyticssdk/FacebookSdk.h"
#include "platform/time/Time.h"

namespace ZephyrFacebook {

namespace {
const char* TrueFalse(bool value) { return value ? "True" : "False"; }
}  // namespace

ZephyrLog::ZepLog& ZepFacebookController::Log() {
    static ZephyrLog::ZepLog log("ZepFacebookController", ZephyrLog::DebugLevels::Debug);
    return log;
}

void ZepFacebookController::OnStartup() {
    // Init is skipped here, so its completion callback will not come; the next step is called
    // directly instead.
    if (platform::FacebookSdk::IsInitialized()) {
        OnInitialized();
        Log().Debug("Facebook SDK is already INITIALIZED!", "Initialize");
        return;
    }
    platform::FacebookSdk::Init(&OnInitComplete, &OnHideGame);
    Log().Debug("Initializing Facebook SDK", "Initialize");
}

void ZepFacebookController::OnInitComplete() {
    const bool initialized = platform::FacebookSdk::IsInitialized();
    Log().Debug(std::string("Facebook initialize result: ") + TrueFalse(initialized));
    if (initialized) {
        OnInitialized();
    } else {
        Log().Error("Failed to Initialize the Facebook SDK");
    }
}

void ZepFacebookController::OnHideGame(bool isGameShown) { platform::Time::SetTimeScale(isGameShown ? 1.0f : 0.0f); }

// A status already decided is applied at once: Authorized sets tracking to true, another decided
// status sets it to false, and the app is activated in both cases. Where no authorization is
// needed, tracking is simply allowed.
void ZepFacebookController::OnInitialized() {
    using ZephyrGM::IDFAAuthorizationStatus;
    using ZephyrGM::ZepGmIDFAController;
    if (ZepGmIDFAController::IsAuthorizationNeeded()) {
        const IDFAAuthorizationStatus status = ZepGmIDFAController::AuthorizationStatus();
        if (status == IDFAAuthorizationStatus::NotDetermined) {
            Log().Debug("Wait for authorization!");
            // Dropping an earlier wait first leaves one handler, so running this twice does not
            // activate the app twice on one status change.
            _statusChanged.Disconnect();
            _statusChanged = ZepGmIDFAController::AuthorizationStatusChanged().Subscribe(&OnAuthorizationStatusChanged);
            return;
        }
        const bool authorized = status == IDFAAuthorizationStatus::Authorized;
        Log().Debug(std::string("AdvertiserTrackingEnabled: ") + TrueFalse(authorized));
        platform::FacebookSdk::SetAdvertiserTrackingEnabled(authorized);
    } else {
        platform::FacebookSdk::SetAdvertiserTrackingEnabled(true);
    }
    ActivateApp();
}

// Handles one change and then stops listening, so later changes neither alter the flag nor
// activate the app again.
void ZepFacebookController::OnAuthorizationStatusChanged(ZephyrGM::IDFAAuthorizationStatus status) {
    _statusChanged.Disconnect();
    const bool authorized = status == ZephyrGM::IDFAAuthorizationStatus::Authorized;
    Log().Debug(std::string("FacebookAdvertiserTrackingEnabled: ") + TrueFalse(authorized));
    platform::FacebookSdk::SetAdvertiserTrackingEnabled(authorized);
    ActivateApp();
}

void ZepFacebookController::ActivateApp() {
    platform::FacebookSdk::ActivateApp();
    Log().Info("Facebook activated");
}

void ZepFacebookController::Reset() { _statusChanged.Disconnect(); }

}  // namespace ZephyrFacebook
