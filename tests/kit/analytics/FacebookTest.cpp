/*
 * Takes the Facebook controller through start-up, failure and the pausing of the game. OnStartup
 * only requests initialization; the result arrives in the next frame, and success then records an
 * activation in the Facebook outbox. If the SDK is already initialized, OnStartup activates
 * without waiting for a frame. Tests step the engine by hand to see the state on both sides of
 * that frame.
 */
#include "tests/kit/analytics/AnalyticsFixture.h"

#include "platform/time/Time.h"

namespace analyticstest {
namespace {

using ZephyrFacebook::ZepFacebookController;

TEST_F(AnalyticsTest, FacebookInitializesOnTheNextFrameAndRecordsActivationWithTracking) {
    ZepFacebookController::OnStartup();
    EXPECT_TRUE(logs->Contains("[ZepFacebookController] [Initialize]: Initializing Facebook SDK"));
    EXPECT_FALSE(platform::FacebookSdk::IsInitialized());
    EXPECT_EQ(platform::FacebookSdk::ActivationCount(), 0);

    engine().RunFrame(1 / 60.f);
    EXPECT_TRUE(platform::FacebookSdk::IsInitialized());
    EXPECT_TRUE(logs->Contains("Facebook initialize result: True"));
    EXPECT_TRUE(logs->Contains(platform::LogChannel::Log, "[ZepFacebookController] : Facebook activated"));
    auto lines = Outbox(platform::AnalyticsOutbox::FacebookFile);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["event"], "fb_mobile_activate_app");
    EXPECT_EQ(lines[0]["advertiserTrackingEnabled"], true) << "no authorization is needed on this platform";

    // A second start-up finds the SDK ready and activates again at once.
    ZepFacebookController::OnStartup();
    EXPECT_TRUE(logs->Contains("Facebook SDK is already INITIALIZED!"));
    // The count rises from 1 to 2 inside the OnStartup call, as no frame has run since.
    EXPECT_EQ(platform::FacebookSdk::ActivationCount(), 2);
}

TEST_F(AnalyticsTest, AFailedFacebookInitializationIsLoggedAndNothingIsActivated) {
    // The app id has to be replaced before OnStartup, so that the initialization it requests uses
    // this one and reports False.
    platform::FacebookSdk::SetAppId("");
    ZepFacebookController::OnStartup();
    engine().RunFrame(1 / 60.f);
    EXPECT_TRUE(logs->Contains("Facebook initialize result: False"));
    EXPECT_TRUE(logs->Contains(platform::LogChannel::Error, "Failed to Initialize the Facebook SDK"));
    EXPECT_EQ(platform::FacebookSdk::ActivationCount(), 0);
    EXPECT_FALSE(platform::FacebookSdk::AdvertiserTrackingEnabled());
    EXPECT_TRUE(Outbox(platform::AnalyticsOutbox::FacebookFile).empty());
}

TEST_F(AnalyticsTest, TheGameStandsStillWhileFacebookScreensCoverIt) {
    ZepFacebookController::OnStartup();
    // Initialization has to finish before the SDK reports that the game is hidden or shown.
    engine().RunFrame(1 / 60.f);
    platform::FacebookSdk::NotifyGameShown(false);
    // Hiding the game sets the time scale to 0, and showing it again brings it back to 1.
    EXPECT_EQ(platform::Time::timeScale(), 0.0f);
    platform::FacebookSdk::NotifyGameShown(true);
    EXPECT_EQ(platform::Time::timeScale(), 1.0f);
}

}  // namespace
}  // namespace analyticstest
