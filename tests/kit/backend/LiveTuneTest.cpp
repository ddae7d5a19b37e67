/*
 * Exercises the tuner that picks a quality level from measured frame rates and scales the render
 * size by it. A run begins with a level stored on the device, one from the backend's answer, or
 * none, in which case the first frames are sampled to estimate one. From there TakeSnapshot, some
 * frames and ApplyResult follow in that order, and the new rate is compared with the previous one
 * to move the level or make it final. A final level is kept under "qualitySetting", and a later
 * run takes it without measuring. Tests either play frames at a fixed rate or write the snapshot
 * state through LiveTuneProbe.
 */
#include <gmock/gmock.h>

#include "kit/backend/ZepGmFpsSampler.h"
#include "kit/backend/ZepGmLiveTune.h"
#include "tests/kit/backend/ScriptedServer.h"
#include "tests/kit/backend/ServicesFixture.h"

namespace ZephyrGM {

// Places the snapshot cycle in a known state, as a long session of play would have.
struct LiveTuneProbe {
    // The two levels and two rates are what ApplyResult compares. Setting _waitingForApply makes
    // it act without a real TakeSnapshot, and clearing _configApplied keeps it from treating the
    // rate as a mere first reference.
    static void Set(ZepGmLiveTune& tune, int previousLevel, int currentLevel, float previousRate, float lastRate) {
        tune._previousQualitySetting = previousLevel;
        tune._currentQualitySetting = currentLevel;
        tune._previousSnapshotFps = previousRate;
        tune._lastSnapshotFps = lastRate;
        tune._waitingForApply = true;
        tune._configApplied = false;
    }
    // Feeds the sample list that the loop guard consults. A second sample for a level already
    // recorded is refused, so the first rate stands.
    static void Record(ZepGmLiveTune& tune, int level, float rate) { tune.RecordSample(level, rate); }
    static void SetLevel(ZepGmLiveTune& tune, int level) { tune.SetQualitySetting(level); }
};

}  // namespace ZephyrGM

namespace backendtest {
namespace {

using ZephyrGM::LiveTuneProbe;
using ZephyrGM::ZepGm;
using ZephyrGM::ZepGmControllerBase;
using ZephyrGM::ZepGmFpsSampler;
using ZephyrGM::ZepGmLiveTune;
using Source = ZephyrGM::ZepGmLiveTune::LiveTuneSource;

// The level is pasted in as raw JSON: 4 gives a number, "4" with its quotes gives text, and an
// empty argument leaves the field out. The settings are JSON text inside a JSON string, hence the
// escaped quotes.
std::string InitializeAnswer(const std::string& qualitySetting) {
    std::string answer = R"({"ServerReturnCode":0,"playerId":77,"gameSettings":"{\"liveTuneEnabled\":true}")";
    if (!qualitySetting.empty()) answer += R"(,"qualitySetting":)" + qualitySetting;
    return answer + "}";
}

class LiveTuneTest : public ServicesTest {
protected:
    ZepGmLiveTune& Tune() { return *ZepGm::LiveTune; }
    // Frames at a steady rate: the sampler measures 1 / frame time (a hair above fps, so that
    // single-precision round trips do not truncate it to fps - 1).
    void RunAtFps(float fps, double seconds) { RunSeconds(seconds, 1.0f / (fps + 0.001f)); }
    // Filled only by tests that subscribe to ResolutionChanged. They do so before StartRun,
    // because the level is applied while the run is going on.
    std::vector<std::pair<int, int>> resolutions;
};

// The mean of the samples is 17.5, so the squared distances sum to 675; divided by 4, not 3, the
// root is 12.99. The value 40 lies 22.5 away and goes, while the tens lie 7.5 away and stay.
TEST(FpsSampler, SkipOutliersDropsValuesBeyondOneDeviation) {
    const std::vector<float> samples{10, 10, 10, 40};
    const auto identity = [](float v) { return static_cast<double>(v); };
    EXPECT_NEAR(ZepGmFpsSampler::StandardDeviation(samples, identity), 12.99, 0.005);
    EXPECT_THAT(ZepGmFpsSampler::SkipOutliers(samples, 1.0, identity), ::testing::ElementsAre(10, 10, 10));
    EXPECT_FLOAT_EQ(ZepGmFpsSampler::AverageWithoutOutliers(samples), 10.0f);
    // A value exactly k deviations away stays.
    EXPECT_THAT(ZepGmFpsSampler::SkipOutliers(std::vector<float>{1, 3}, 1.0, identity), ::testing::ElementsAre(1, 3));
}

// One measured rate with the level expected from it; changed tells whether the tuner had to leave
// level 10.
struct QuickTuneCase {
    float fps;
    int level;
    bool changed;
};

class QuickTuneTest : public LiveTuneTest, public ::testing::WithParamInterface<QuickTuneCase> {};

// 50 is fast enough; 30 estimates round(5.5) = 6; 15 gives 3; at 45 the ratio is not above 0.75
// and round(7.75) = 8 applies (measured a hair below 45, so the ratio stays on that side).
TEST_P(QuickTuneTest, AppliesTheEstimatedLevelOnlyOnASlowDevice) {
    const QuickTuneCase c = GetParam();
    ScriptedServer server;
    UseScripted(server, InitializeAnswer(""));
    ZepGmControllerBase::ResolutionChanged().Subscribe([&](int w, int h) { resolutions.emplace_back(w, h); });
    StartRun();
    // Five seconds is more than the 30 samples need even at 15 fps. The estimates listed above fit
    // 1 + 9 * fps / 60: for 15 fps that is 3.25, which rounds to 3.
    RunAtFps(c.fps, 5.0);

    EXPECT_TRUE(logs->Contains("[ZepGmLiveTune] : Server did NOT return any QualitySetting"));
    EXPECT_EQ(Tune().Sampler().Samples().size(), 30u);
    EXPECT_EQ(Tune().CurrentQualitySetting(), c.level);
    EXPECT_FALSE(Tune().IsTuningCompleted);
    EXPECT_FALSE(platform::Prefs::HasKey("qualitySetting"));  // the next run measures again
    if (c.changed) {
        // The rate is truncated, not rounded: the 44.998 case reports 44.
        EXPECT_EQ(Tune().InitialFrameRate(), static_cast<int>(c.fps));
        EXPECT_TRUE(logs->Contains("QuickTune is finished."));
        // Level 10 gives a factor of 1 and level 1 gives 0.5. For level 6 it is 14/18, so 540 x
        // 960 becomes 420 x 747, the height being rounded from 746.67.
        const float m = (c.level + 8) / 18.0f;
        ASSERT_EQ(resolutions.size(), 1u);
        EXPECT_EQ(resolutions[0],
                  std::make_pair(static_cast<int>(std::nearbyint(m * 540)), static_cast<int>(std::nearbyint(m * 960))));
    } else {
        // At 50 fps the ratio to 60 is 0.83, above 0.75, so the level stays at 10 and no
        // resolution event is raised.
        EXPECT_TRUE(logs->Contains(", No need to QuickTune!"));
        EXPECT_TRUE(resolutions.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, QuickTuneTest,
                         ::testing::Values(QuickTuneCase{50.0f, 10, false}, QuickTuneCase{30.0f, 6, true},
                                           QuickTuneCase{15.0f, 3, true}, QuickTuneCase{44.998f, 8, true}));

TEST_F(LiveTuneTest, AStoredLevelIsFinalAtStartWithoutSamplingOrReport) {
    // Written before the start because the stored level is taken up during start-up, ahead of any
    // sampling.
    platform::Prefs::SetInt("qualitySetting", 7);
    StartWithDevServer();
    RunSeconds(3.0);
    EXPECT_EQ(Tune().CurrentQualitySetting(), 7);
    EXPECT_TRUE(Tune().IsTuningCompleted);
    EXPECT_TRUE(Tune().Sampler().Samples().empty());
    EXPECT_TRUE(logs->Contains("Local Config will be applied. QualitySetting: 7"));
    EXPECT_FALSE(logs->Contains("PerformanceReport:"));
    // Completed: later snapshots are refused.
    Tune().TakeSnapshot(1);
    EXPECT_TRUE(logs->Contains("[ZepGmLiveTune] : Tuning is already completed"));
    EXPECT_EQ(platform::Screen::renderWidth(), 450);  // 15/18 of 540
}

TEST_F(LiveTuneTest, ABackendLevelStaysRemoteWhenSnapshotsKeepIt) {
    ScriptedServer server;
    UseScripted(server, InitializeAnswer("4"));
    StartRun();
    std::vector<std::tuple<int, int, Source>> completed;
    // Subscribed before the first snapshot so that the single completion event is not missed. The
    // source in it tells whether the final level is still the backend's.
    Tune().TuningCompleted().Subscribe(
        [&](int level, int fps, Source source) { completed.emplace_back(level, fps, source); });
    RunSeconds(0.2);
    EXPECT_EQ(Tune().CurrentQualitySetting(), 4);
    EXPECT_EQ(Tune().Source(), Source::Remote);
    EXPECT_FALSE(Tune().IsTuningCompleted);

    Tune().TakeSnapshot(1);
    // Frames have to run between TakeSnapshot and ApplyResult, since the rate is measured from
    // them.
    RunAtFps(50, 1.3);
    Tune().ApplyResult();  // the first snapshot after a configured level is the reference
    EXPECT_TRUE(logs->Contains("Config applied but previous snapshot is NOT available. Wait for next capture."));
    Tune().TakeSnapshot(1);
    RunAtFps(56, 1.3);
    Tune().ApplyResult();
    ASSERT_EQ(completed.size(), 1u);
    // The second rate, 56, is close enough to 60 to finish. The level is still the backend's 4, so
    // the source stays Remote.
    EXPECT_EQ(completed[0], std::make_tuple(4, 56, Source::Remote));
    EXPECT_EQ(platform::Prefs::GetInt("qualitySetting"), 4);
}

TEST_F(LiveTuneTest, ABackendLevelBecomesRuntimeWhenSnapshotsMoveIt) {
    ScriptedServer server;
    UseScripted(server, InitializeAnswer("\"4\""));  // as text, as the answer may carry it
    StartRun();
    std::vector<std::tuple<int, int, Source>> completed;
    Tune().TuningCompleted().Subscribe(
        [&](int level, int fps, Source source) { completed.emplace_back(level, fps, source); });
    RunSeconds(0.2);
    ASSERT_EQ(Tune().CurrentQualitySetting(), 4);
    // The first pass only supplies the reference rate of 50; the second, at 45, is the one that
    // decides.
    for (float fps : {50.0f, 45.0f}) {
        Tune().TakeSnapshot(1);
        RunAtFps(fps, 1.3);
        Tune().ApplyResult();
    }
    // (45 - 50) / 60: back to the level before the backend's, final there.
    EXPECT_TRUE(logs->Contains("Gone a little bad, go back and stay"));
    // Level 10 is where the run stood before the answer arrived. Having left the backend's 4, the
    // result counts as Runtime.
    EXPECT_EQ(Tune().CurrentQualitySetting(), 10);
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(completed[0], std::make_tuple(10, 45, Source::Runtime));
    // The report went out (this server answers 404 to it, which is only logged).
    ASSERT_TRUE(RunUntil([&] { return logs->Contains("Performance report REJECTED!"); }));
    EXPECT_EQ(server.Bodies("/performance").size(), 1u);
    EXPECT_TRUE(logs->Contains("Performance report REJECTED! responseCode: 404"));
}

// The first four fields are the state before ApplyResult, the rest is what it must lead to. The
// log text is matched without its "[ZepGmLiveTune] : " prefix.
struct SnapshotRow {
    int previousLevel, currentLevel;
    float previousRate, lastRate;
    const char* log;
    int levelAfter;
    bool final;
};

class SnapshotTableTest : public LiveTuneTest, public ::testing::WithParamInterface<SnapshotRow> {};

TEST_P(SnapshotTableTest, ApplyResultFollowsTheDecisionTable) {
    const SnapshotRow row = GetParam();
    StartWithDevServer();
    RunSeconds(0.2);
    // Written after the short run, so that start-up does not overwrite the prepared state.
    LiveTuneProbe::Set(Tune(), row.previousLevel, row.currentLevel, row.previousRate, row.lastRate);
    Tune().ApplyResult();
    EXPECT_TRUE(logs->Contains(std::string("[ZepGmLiveTune] : ") + row.log)) << row.log;
    EXPECT_EQ(Tune().CurrentQualitySetting(), row.levelAfter);
    EXPECT_EQ(Tune().IsTuningCompleted, row.final);
    EXPECT_FALSE(Tune().IsWaitingForApply());
    if (row.final) {
        // A final decision stores the level and also caps the frame rate at the last measured one;
        // an unfinished one stores nothing, so a later run is free to measure again.
        EXPECT_EQ(platform::Prefs::GetInt("qualitySetting"), row.levelAfter);
        EXPECT_EQ(platform::Screen::targetFrameRate(), static_cast<int>(row.lastRate));
    } else {
        EXPECT_FALSE(platform::Prefs::HasKey("qualitySetting"));
    }
}

// Changes in rate decide the row. A gain of 28 (30 to 58) tries 8, halfway between 10 and 6, while
// a gain of 25 is accepted as it is. A gain of 1 stays. A loss of 20 goes halfway from 6 to 4, and
// a loss of 6 returns to 10 for good. A gain of 6 short of the target moves one level further
// down.
INSTANTIATE_TEST_SUITE_P(
    Rows, SnapshotTableTest,
    ::testing::Values(SnapshotRow{10, 6, 30, 58,
                                  "Target FPS is reached. But There was too big difference try higher value", 8, false},
                      SnapshotRow{10, 6, 30, 55, "Target FPS is reached", 6, true},
                      SnapshotRow{10, 6, 39, 40, "Nothing changed on last try, stay! targetFrameRate:40", 6, true},
                      SnapshotRow{4, 6, 50, 30, "Gone too bad, try lower value", 5, false},
                      SnapshotRow{10, 6, 40, 34, "Gone a little bad, go back and stay", 10, true},
                      SnapshotRow{10, 6, 30, 36, "Got better", 5, false}));

TEST_F(LiveTuneTest, AFinalLevelIsReportedToTheBackend) {
    StartWithDevServer();
    RunSeconds(0.2);
    LiveTuneProbe::Set(Tune(), 10, 6, 30, 55);
    Tune().ApplyResult();
    ASSERT_TRUE(RunUntil([&] { return logs->Contains("Performance report is sent!"); }));
    auto performance = SharedDevServer::Get().Server().Report()["performance"];
    // Must stop the test on failure, because back() on an empty array is undefined.
    ASSERT_FALSE(performance.empty());
    EXPECT_EQ(performance.back()["qualitySetting"], 6);
    // The 0.2 s run is too short for QuickTune to finish, so there is no initial rate and the
    // report carries -1.
    EXPECT_EQ(performance.back()["initialFps"], -1);
    EXPECT_EQ(performance.back()["finalFps"], 55);
}

TEST_F(LiveTuneTest, AWeakDeviceAimsAt30BeforeTheRatiosAreTaken) {
    StartWithDevServer();
    RunSeconds(0.2);
    // Against 60 the ratio would be 18 / 60 = 0.3; against 30 it is 0.6, the figure the log must
    // show. The gain of 1 is then too small to count as a change.
    LiveTuneProbe::Set(Tune(), 10, 8, 17, 18);
    Tune().ApplyResult();
    EXPECT_EQ(Tune().TargetFrameRate(), 30);
    EXPECT_TRUE(logs->Contains("FpsToTarget: 0.6,"));
    EXPECT_TRUE(logs->Contains("Nothing changed on last try, stay!"));
}

TEST_F(LiveTuneTest, TheLoopGuardFinishesOnTheBestSampleTheFirstOfEqualsWinning) {
    StartWithDevServer();
    RunSeconds(0.2);
    LiveTuneProbe::Record(Tune(), 10, 40);
    LiveTuneProbe::Record(Tune(), 8, 52);
    LiveTuneProbe::Record(Tune(), 6, 52);
    // Refused, as level 6 already has 52. Were 70 taken instead, level 6 would win below.
    LiveTuneProbe::Record(Tune(), 6, 70);
    EXPECT_TRUE(logs->Contains("Sample is ALREADY recorded"));
    LiveTuneProbe::Set(Tune(), 10, 6, 40, 52);
    // Level 10 already has a sample, so going back to it would repeat the cycle. The guard takes
    // the highest rate instead: 8 and 6 both have 52, and 8 was recorded first.
    LiveTuneProbe::SetLevel(Tune(), 10);
    EXPECT_TRUE(logs->Contains("We are in a loop, choose best sample and continue"));
    EXPECT_TRUE(logs->Contains("## BEST SAMPLE: QualitySetting: 8, FPS: 52"));
    EXPECT_EQ(Tune().CurrentQualitySetting(), 8);
    EXPECT_TRUE(Tune().IsTuningCompleted);
    EXPECT_FLOAT_EQ(Tune().LastSnapshotRate(), 52);
    EXPECT_EQ(platform::Prefs::GetInt("qualitySetting"), 8);
}

TEST_F(LiveTuneTest, LevelOneHalvesTheDisplayAndLevelTenKeepsIt) {
    // Set before the run starts, since the scaled size is derived from the display size: 1080 x
    // 2400 times 0.5 is 540 x 1200.
    platform::Screen::SetSize(1080, 2400);
    ScriptedServer server;
    UseScripted(server, InitializeAnswer("1"));
    ZepGmControllerBase::ResolutionChanged().Subscribe([&](int w, int h) { resolutions.emplace_back(w, h); });
    StartRun();
    RunSeconds(0.2);
    ASSERT_EQ(resolutions.size(), 1u);
    EXPECT_EQ(resolutions[0], std::make_pair(540, 1200));
    EXPECT_EQ(platform::Screen::renderWidth(), 540);
    EXPECT_EQ(platform::Screen::renderHeight(), 1200);
    EXPECT_TRUE(logs->Contains("[ZepGmControllerBase] [ApplyQualitySettings]: QualitySetting: 1Multiplier: 0.5"));
    EXPECT_TRUE(logs->Contains("Resolution is set. W: 540, H: 1200"));
    EXPECT_FALSE(platform::Screen::vSync());

    resolutions.clear();
    LiveTuneProbe::SetLevel(Tune(), 10);
    // Returning to full size restores the render width without raising the event.
    EXPECT_TRUE(resolutions.empty());
    EXPECT_EQ(platform::Screen::renderWidth(), 1080);
}

TEST_F(LiveTuneTest, DisabledByTheBackendNothingIsApplied) {
    ScriptedServer server;
    // The settings lack "liveTuneEnabled", so the level 3 in the same answer must be ignored.
    UseScripted(server, R"({"ServerReturnCode":0,"playerId":78,"gameSettings":"{}","qualitySetting":3})");
    StartRun();
    RunSeconds(3.0);
    EXPECT_EQ(Tune().CurrentQualitySetting(), 10);
    // Called by hand to show that the switch also holds for direct calls, not only for the
    // automatic start.
    Tune().QuickTune();
    EXPECT_TRUE(logs->Contains("[ZepGmLiveTune] : LiveTune is DISABLED"));
    EXPECT_EQ(platform::Screen::renderWidth(), 540);
}

}  // namespace
}  // namespace backendtest
