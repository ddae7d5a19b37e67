/*
 * Follows a report from the static calls on ZepAnalyticsController through the ReportSent event to
 * two connectors and into the outboxes of their SDK layers. The engine connector writes at once.
 * The Game Analytics connector holds events until the backend handshake has supplied a player id,
 * then starts its SDK and sends them in order. Without a router nothing listens, so a report is
 * lost. The report of the first completed level also depends on a flag in Prefs, which survives a
 * restart.
 */
#include <gmock/gmock.h>

#include "kit/analytics/AnalyticsStartup.h"
#include "kit/analytics/ZepEngineAnalyticsConnector.h"
#include "kit/analytics/ZepGameAnalyticsConnector.h"
#include "kit/backend/BackendStartup.h"
#include "kit/navigation/NavigationAnalytics.h"
#include "tests/kit/analytics/AnalyticsFixture.h"

namespace analyticstest {
namespace {

using ::testing::ElementsAre;
using ZephyrAnalytics::AnalyticsParameters;
using ZephyrAnalytics::OptionalParameters;
using ZephyrAnalytics::SupportedAnalyticsTools;
using ZephyrAnalytics::ZepAnalyticsController;
using ZephyrAnalytics::ZepGameAnalyticsConnector;
using ZephyrUtils::JsonValue;

// Six pairs, two more than the design event identifier takes: IsInitial and Count are cut there,
// while the engine outbox keeps all six.
AnalyticsParameters AttParameters() {
    AnalyticsParameters p;
    p.Set("AbTestId", 12);
    p.Set("AbTestGroup", 2);
    p.Set("Result", "Allowed");
    p.Set("AtStart", "True");
    p.Set("IsInitial", "False");
    p.Set("Count", 3);
    return p;
}

// An unset parameters value means that no dictionary was given, which differs from an empty one:
// only the empty one draws a warning.
struct HierarchyCase {
    const char* what;
    OptionalParameters parameters;
    std::string expected;
};

TEST_F(AnalyticsTest, DesignEventIdentifierCarriesTheNameAndAtMostFourPairs) {
    AnalyticsParameters absent;
    // A null value keeps its key with nothing after the underscore, giving "Key_". The flag is
    // written as "True" and the real as "0.5", so the whole identifier ends in
    // "Key_:Flag_True:Ratio_0.5".
    absent.Set("Key", JsonValue());
    absent.Set("Flag", true);
    absent.Set("Ratio", 0.5);
    const HierarchyCase cases[] = {
        {"six parameters", AttParameters(), "ATTCustomOverlay:AbTestId_12:AbTestGroup_2:Result_Allowed:AtStart_True"},
        {"no dictionary", std::nullopt, "ATTCustomOverlay"},
        {"absent value, flag and real", absent, "ATTCustomOverlay:Key_:Flag_True:Ratio_0.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZepGameAnalyticsConnector::MapDictionaryToHierarchyString("ATTCustomOverlay", c.parameters),
                  c.expected)
            << c.what;
    // Must come before the empty dictionary below, because the captured log keeps its lines and
    // that call adds this very warning.
    EXPECT_FALSE(logs->Contains("empty parameters dictionary"));

    EXPECT_EQ(ZepGameAnalyticsConnector::MapDictionaryToHierarchyString("Quiet", AnalyticsParameters{}), "Quiet");
    EXPECT_TRUE(
        logs->Contains(platform::LogChannel::Warning,
                       "You have tried to send an event with empty parameters dictionary in Quiet event. You either "
                       "forgot to add keys in that dictionary, or unnecessarily added that parameter variable."));
}

TEST_F(AnalyticsTest, RouterCreatesBothConnectorsListeningAndPersistsAcrossSceneLoads) {
    ZepAnalyticsController& router = ZephyrAnalytics::CreateAnalyticsController();
    EXPECT_TRUE(router.gameObject().SurvivesSceneLoad());
    ASSERT_NE(router.Connector(SupportedAnalyticsTools::EngineAnalytics), nullptr);
    ASSERT_NE(router.Connector(SupportedAnalyticsTools::GameAnalytics), nullptr);
    EXPECT_EQ(router.Connector(SupportedAnalyticsTools::GameAnalytics)->ConnectorName(), "Game Analytics");
    EXPECT_TRUE(router.Connector(SupportedAnalyticsTools::EngineAnalytics)->IsListening());
    // One subscription for each connector.
    EXPECT_EQ(ZepAnalyticsController::ReportSent().SubscriberCount(), 2u);
    EXPECT_TRUE(logs->Contains("[ZepAnalyticsController] : Initializing the controller."));
    EXPECT_TRUE(logs->Contains("Game Analytics Connector listening..."));
    EXPECT_TRUE(logs->Contains("[ZepAnalyticsConnectorBase] : Waiting for Game Master to initialize."));

    // Destroying it leaves no handler behind that could reach a dead connector.
    platform::GameObject::DestroyImmediate(&router.gameObject());
    // Destruction is immediate, so the handlers are already gone without running a frame.
    EXPECT_FALSE(ZepAnalyticsController::ReportSent().HasSubscribers());
    ZepAnalyticsController::Report("AfterRouter");
    EXPECT_TRUE(EngineEvents().empty());
}

TEST_F(AnalyticsTest, OfflineReportsReachTheEngineAtOnceAndGameAnalyticsOnlyAfterTheHandshake) {
    // Set before the backend controller exists, so the handshake cannot complete while the first
    // reports are made.
    platform::Application::SetReachabilityOverride(platform::NetworkReachability::NotReachable);
    UseDevServer();
    ZephyrGM::CreateBackendController();
    CreateRouter();
    RunFrames(5);

    ZepAnalyticsController::Report("ATTCustomOverlay", std::nullopt, AttParameters());
    // The 5 travels apart from the parameters, so the engine's line for this event still holds an
    // empty object.
    ZepAnalyticsController::Report("Second", 5.0f, std::nullopt);
    RunFrames(30);

    auto engine = Outbox(platform::AnalyticsOutbox::EngineAnalyticsFile);
    ASSERT_EQ(engine.size(), 2u);
    EXPECT_EQ(engine[0]["event"], "ATTCustomOverlay");
    // Comparing dumped text makes the key order count too: it has to be the order in which
    // AttParameters set the keys.
    EXPECT_EQ(engine[0]["parameters"].dump(),
              R"({"AbTestId":12,"AbTestGroup":2,"Result":"Allowed","AtStart":"True","IsInitial":"False","Count":3})");
    EXPECT_EQ(engine[1]["parameters"].dump(), "{}");
    // Thirty frames have passed by now, so the events are being held back for the handshake and
    // are not just a frame late.
    EXPECT_TRUE(Outbox(platform::AnalyticsOutbox::GameAnalyticsFile).empty());
    EXPECT_FALSE(platform::GameAnalyticsSdk::IsInitialized());

    platform::Application::SetReachabilityOverride(platform::NetworkReachability::ReachableViaLocalAreaNetwork);
    ASSERT_TRUE(RunUntil([] { return ZephyrGM::ZepGm::IsInitialized(); }));
    // Leaves a little time after the handshake for the waiting events to be written.
    RunFrames(2);

    // The SDK starts first with the player id, then the waiting events go out in order; the first
    // session's FirstOpen follows the handshake on both services.
    auto ga = Outbox(platform::AnalyticsOutbox::GameAnalyticsFile);
    ASSERT_FALSE(ga.empty());
    EXPECT_EQ(ga[0]["category"], "user");
    // The user line must carry the id from the handshake, which is why the SDK cannot start any
    // earlier.
    EXPECT_EQ(ga[0]["userId"], std::to_string(ZephyrGM::ZepGm::PlayerId));
    EXPECT_THAT(DesignEvents(), ElementsAre("ATTCustomOverlay:AbTestId_12:AbTestGroup_2:Result_Allowed:AtStart_True",
                                            "Second", "FirstOpen"));
    EXPECT_THAT(EngineEvents(), ElementsAre("ATTCustomOverlay", "Second", "FirstOpen"));

    // Once initialized, reports reach both services within the call.
    ZepAnalyticsController::Report("Later");
    // No frame runs between the report and this check, which proves that the event no longer waits
    // in a queue.
    EXPECT_EQ(DesignEvents().back(), "Later");
    EXPECT_EQ(EngineEvents().back(), "Later");
}

TEST_F(AnalyticsTest, FirstOpenIsSentOnlyOnTheFirstSession) {
    UseDevServer();
    ZephyrGM::CreateBackendController();
    CreateRouter();
    ASSERT_TRUE(RunUntil([] { return ZephyrGM::ZepGm::IsInitialized(); }));
    EXPECT_THAT(EngineEvents(), ElementsAre("FirstOpen"));

    // Begins a second run on the same stored data. The outbox still holds the first run's line, so
    // exactly one FirstOpen means that this run added none.
    Restart();
    ResetSdks();
    ZephyrGM::CreateBackendController();
    CreateRouter();
    ASSERT_TRUE(RunUntil([] { return ZephyrGM::ZepGm::IsInitialized(); }));
    // Gives an unwanted second FirstOpen time to appear before the check.
    RunFrames(2);
    EXPECT_THAT(EngineEvents(), ElementsAre("FirstOpen")) << "a later run sends no second FirstOpen";
}

TEST_F(AnalyticsTest, FirstLevelCompletedIsReportedOncePerInstallation) {
    CreateRouter();
    ZepAnalyticsController::ReportFirstLevelCompleted();
    // The first call has stored the flag, so this one sends nothing.
    ZepAnalyticsController::ReportFirstLevelCompleted();
    EXPECT_THAT(EngineEvents(), ElementsAre("FirstLevelCompleted"));
    EXPECT_EQ(platform::Prefs::GetInt(ZepAnalyticsController::FirstLevelCompletedKey), 1);

    // Another run of the same installation.
    Restart();
    // The flag and the outbox both outlive the restart, so the single entry seen below is still
    // the one from the first run.
    CreateRouter();
    ZepAnalyticsController::ReportFirstLevelCompleted();
    EXPECT_THAT(EngineEvents(), ElementsAre("FirstLevelCompleted"));
}

TEST_F(AnalyticsTest, TheOlderFlagIsCarriedOverAndSuppressesTheReport) {
    // Has to be stored before the router is created, since the older flag is carried over during
    // creation.
    platform::Prefs::SetInt(ZepAnalyticsController::LegacyFirstLevelCompletedKey, 1);
    CreateRouter();
    EXPECT_TRUE(logs->Contains("Replacing facebook level completed key."));
    EXPECT_EQ(platform::Prefs::GetInt(ZepAnalyticsController::FirstLevelCompletedKey), 1);
    EXPECT_TRUE(platform::Prefs::HasKey(ZepAnalyticsController::LegacyFirstLevelCompletedKey)) << "only read";
    ZepAnalyticsController::ReportFirstLevelCompleted();
    EXPECT_TRUE(EngineEvents().empty());
}

TEST_F(AnalyticsTest, AFlagOtherThanOneDoesNotCount) {
    // Only the value 1 means already reported. With 2 stored the report still goes out, and the
    // flag is then overwritten with 1.
    platform::Prefs::SetInt(ZepAnalyticsController::FirstLevelCompletedKey, 2);
    CreateRouter();
    ZepAnalyticsController::ReportFirstLevelCompleted();
    EXPECT_THAT(EngineEvents(), ElementsAre("FirstLevelCompleted"));
    EXPECT_EQ(platform::Prefs::GetInt(ZepAnalyticsController::FirstLevelCompletedKey), 1);
}

TEST_F(AnalyticsTest, CommonScreenReportsAreRoutedWithTheirParametersInOrder) {
    CreateRouter();
    using V = ZephyrNavigation::NavigationAnalytics::Value;
    // Raised on the navigation module's own event, not through Report. The router must have
    // subscribed to it on creation and must pass the pairs on in list order, zeros included.
    ZephyrNavigation::NavigationAnalytics::Report().Raise("ATTCustomOverlay", {{"AbTestId", V(0)},
                                                                               {"AbTestGroup", V(0)},
                                                                               {"Result", V(std::string("Denied"))},
                                                                               {"AtStart", V(std::string("False"))},
                                                                               {"IsInitial", V(std::string("True"))},
                                                                               {"Count", V(1)}});
    auto engine = Outbox(platform::AnalyticsOutbox::EngineAnalyticsFile);
    ASSERT_EQ(engine.size(), 1u);
    EXPECT_EQ(engine[0]["parameters"].dump(),
              R"({"AbTestId":0,"AbTestGroup":0,"Result":"Denied","AtStart":"False","IsInitial":"True","Count":1})");
}

TEST_F(AnalyticsTest, WithoutARouterNothingIsSent) {
    ZepAnalyticsController::Report("Nobody");
    ZepAnalyticsController::ReportFirstLevelCompleted();
    EXPECT_TRUE(EngineEvents().empty());
    EXPECT_EQ(platform::Prefs::GetInt(ZepAnalyticsController::FirstLevelCompletedKey), 1)
        << "the flag is set before the report, so a lost report is not repeated";
}

}  // namespace
}  // namespace analyticstest
