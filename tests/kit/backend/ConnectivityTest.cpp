/*
 * Drives the static connection controller through simulated frames with an overridden reachability
 * value and checks what it reports. The fixture subscribes before a test calls Initialize, so
 * changes holds the reported values from the start, in order. After that, Reach only alters what a
 * later poll will read, and the result shows once enough frames have moved real time past the poll
 * interval.
 */
#include <gmock/gmock.h>

#include "kit/runtime/InternetConnectionController.h"
#include "tests/kit/backend/BackendFixture.h"

namespace backendtest {
namespace {

using platform::NetworkReachability;
using ::testing::ElementsAre;
using ZephyrUtils::InternetConnectionController;

class ConnectivityTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        InternetConnectionController::StatusChanged().Subscribe([this](bool c) { changes.push_back(c); });
    }
    void Reach(NetworkReachability r) { platform::Application::SetReachabilityOverride(r); }
    std::vector<bool> changes;
};

TEST_F(ConnectivityTest, PollsOncePerSecondOfRealTimeAndReportsOnlyChanges) {
    Reach(NetworkReachability::NotReachable);
    InternetConnectionController::Initialize();
    InternetConnectionController::Initialize();
    EXPECT_FALSE(InternetConnectionController::HasConnection());
    engine().RunFrame(0.1f);  // the routine's first poll
    EXPECT_TRUE(changes.empty());

    Reach(NetworkReachability::ReachableViaCarrierDataNetwork);
    platform::Time::SetTimeScale(0.0f);  // real time drives the poll, not game time
    // Half a second falls short of the next poll. With the 0.6 s below, 1.1 s have passed, so one
    // poll has seen the new state.
    engine().RunFor(0.5f, 0.1f);
    EXPECT_TRUE(changes.empty());
    engine().RunFor(0.6f, 0.1f);
    EXPECT_THAT(changes, ElementsAre(true));
    EXPECT_EQ(InternetConnectionController::InternetReachability(),
              NetworkReachability::ReachableViaCarrierDataNetwork);

    // Carrier to LAN stays connected, so no event is raised, yet the stored kind of network must
    // still follow.
    Reach(NetworkReachability::ReachableViaLocalAreaNetwork);
    engine().RunFor(1.5f, 0.1f);
    EXPECT_THAT(changes, ElementsAre(true));
    EXPECT_EQ(InternetConnectionController::InternetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);

    Reach(NetworkReachability::NotReachable);
    engine().RunFor(1.5f, 0.1f);
    EXPECT_THAT(changes, ElementsAre(true, false));
    platform::Time::SetTimeScale(1.0f);
}

TEST_F(ConnectivityTest, DoAfterConnectionAvailableRunsOnceAtTheFirstPollThatSeesIt) {
    Reach(NetworkReachability::NotReachable);
    InternetConnectionController::Initialize();
    int runs = 0;
    InternetConnectionController::DoAfterConnectionAvailable([&] { ++runs; });
    engine().RunFor(2.0f, 0.1f);
    EXPECT_EQ(runs, 0);
    Reach(NetworkReachability::ReachableViaLocalAreaNetwork);
    engine().RunFor(1.2f, 0.1f);
    EXPECT_EQ(runs, 1);
    Reach(NetworkReachability::NotReachable);
    engine().RunFor(1.2f, 0.1f);
    Reach(NetworkReachability::ReachableViaLocalAreaNetwork);
    engine().RunFor(1.2f, 0.1f);
    EXPECT_EQ(runs, 1);
    // With a connection already up, the action runs inside the call and needs no frame.
    InternetConnectionController::DoAfterConnectionAvailable([&] { ++runs; });
    EXPECT_EQ(runs, 2);
}

TEST_F(ConnectivityTest, StartingConnectedRaisesTheFirstChange) {
    Reach(NetworkReachability::ReachableViaLocalAreaNetwork);
    InternetConnectionController::Initialize();
    // No frame has run here: Initialize itself reads the state and raises true.
    EXPECT_TRUE(InternetConnectionController::HasConnection());
    EXPECT_THAT(changes, ElementsAre(true));
}

}  // namespace
}  // namespace backendtest
