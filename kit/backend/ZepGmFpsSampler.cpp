/*
 * Samples the frame rate in a coroutine and hands the caller an average without outliers.
 * TakeSample starts SampleRoutine, which adds to _samples after each wait until the count is
 * reached, then calls back once.
 */
#include "kit/backend/ZepGmFpsSampler.h"

#include "kit/runtime/coroutines/CoroutineController.h"
#include "platform/time/Time.h"

namespace ZephyrGM {

ZepGmFpsSampler::ZepGmFpsSampler() : _log("ZepGmFpsSampler", ZephyrLog::DebugLevels::Info) {}

ZepGmFpsSampler::~ZepGmFpsSampler() = default;

void ZepGmFpsSampler::TakeSample(int sampleCount, int sampleRate, std::function<void(float)> callback) {
    _samples.clear();
    ZephyrCoroutine::CoroutineController::StartCoroutine(
        SampleRoutine(sampleCount, sampleRate, std::move(callback), _alive));
}

platform::Routine ZepGmFpsSampler::SampleRoutine(int sampleCount, int sampleRate, std::function<void(float)> callback,
                                                 std::weak_ptr<int> alive) {
    // A rate of 10 waits 0.1 seconds between samples; zero or less counts as 1, which avoids
    // dividing by zero.
    const float wait = 1.0f / static_cast<float>(sampleRate > 0 ? sampleRate : 1);
    while (true) {
        // The sampler may be destroyed while the routine waits, so this is checked before any
        // member is touched. The callback is then never called.
        if (alive.expired()) co_return;
        if (static_cast<int>(_samples.size()) >= sampleCount) break;
        co_yield platform::WaitSecondsRealtime{wait};
        if (alive.expired()) co_return;
        const float frame = platform::Time::unscaledDeltaTime();
        // A frame of no length (a paused manual clock) says nothing about the rate.
        if (frame > 0) _samples.push_back(1.0f / frame);
    }
    const float average = AverageWithoutOutliers(_samples);
    _log.Info("Average FPS: " + std::to_string(average));
    if (callback) callback(average);
}

// For 60, 60, 60, 10 the mean is 47.5 and the deviation about 21.7, so 10 is dropped and the
// result is 60.
float ZepGmFpsSampler::AverageWithoutOutliers(const std::vector<float>& samples) {
    if (samples.empty()) return 0;
    const auto kept = SkipOutliers(samples, 1.0, [](float v) { return static_cast<double>(v); });
    // A value exactly k deviations out is kept, so at least one value (the nearest) remains.
    if (kept.empty()) return 0;
    double sum = 0;
    for (float v : kept) sum += v;
    return static_cast<float>(sum / static_cast<double>(kept.size()));
}

}  // namespace ZephyrGM
