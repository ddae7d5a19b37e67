// The cost of a level end while N finished records wait for the backend (N = 10, 100, 1000),
// against the baseline of rewriting the whole waiting set into one stored value, as earlier
// versions did. The first should stay flat as N grows; the baseline grows with N.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "kit/backend/ZepGm.h"
#include "kit/backend/ZepGmPlayerProgress.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/Engine.h"
#include "testsupport/tempdir/TempDir.h"

namespace {

// A preferences store in a folder of its own, removed afterwards.
class TempStore {
public:
    TempStore() {
        platform::Prefs::Open(_dir.String());
        platform::Prefs::SetInt(ZephyrGM::ZepGmPlayerProgress::GameStartKey, 1);
    }
    ~TempStore() { platform::Prefs::Close(); }

private:
    testsupport::TempDir _dir{"bench-progress"};
};

void BM_LevelEndWithRecordsWaiting(benchmark::State& state) {
    TempStore store;
    ZephyrGM::ZepGm::ResetForNewRun();
    auto engine = std::make_unique<platform::Engine>();
    ZephyrGM::ZepGmPlayerProgress progress(false);
    // The backend is not reached (no handshake): every finished level waits on the device.
    int level = 1;
    for (; level <= state.range(0); ++level) {
        progress.StartProgress(level);
        progress.StopProgress(level, 0);
    }
    for (auto _ : state) {
        progress.StartProgress(level);
        progress.StopProgress(level, 0);
        ++level;
    }
    engine.reset();
    ZephyrGM::ZepGm::ResetForNewRun();
}
BENCHMARK(BM_LevelEndWithRecordsWaiting)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_BaselineRewriteOfAllWaitingRecords(benchmark::State& state) {
    TempStore store;
    ZephyrGM::PlayerProgressDictionary waiting;
    int level = 1;
    for (; level <= state.range(0); ++level) {
        ZephyrGM::PlayerProgress record;
        record.stepName = ZephyrGM::ZepGmPlayerProgress::StepName(level);
        record.stepCount = 1;
        waiting.Add(record.Key(), record);
    }
    for (auto _ : state) {
        ZephyrGM::PlayerProgress record;
        record.stepName = ZephyrGM::ZepGmPlayerProgress::StepName(level++);
        record.stepCount = 1;
        waiting.Add(record.Key(), record);
        platform::Prefs::SetString("gmPlayerProgress", waiting.ToJsonText());
    }
}
BENCHMARK(BM_BaselineRewriteOfAllWaitingRecords)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
