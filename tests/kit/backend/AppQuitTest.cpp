#include <gtest/gtest.h>

#include "kit/backend/BackendStartup.h"
#include "kit/backend/ZepGmControllerBase.h"
#include "tests/kit/backend/ServicesFixture.h"

namespace backendtest {
namespace {

using AppQuitTest = ServicesTest;

// The program's last word to the components is a quit; the time still in the session stopwatch
// must be banked by it, as a trip to the background would bank it.
TEST_F(AppQuitTest, AQuitBanksTheSessionTimeStillInTheStopwatch) {
    UseDevServer();
    ZephyrGM::SetOffline(true);
    ZephyrGM::CreateBackendController();
    ASSERT_TRUE(RunUntil([] { return ZephyrGM::ZepGmControllerBase::IsInitialized(); }));
    RunSeconds(12);
    engine().SetAppFocused(false);  // banks 12 s
    engine().SetAppFocused(false);  // no change, nothing banked twice
    engine().SetAppFocused(true);
    RunSeconds(7);
    engine().SendAppQuit();
    EXPECT_EQ(platform::Prefs::GetInt("gmSessionDuration"), 19);
}

}  // namespace
}  // namespace backendtest
