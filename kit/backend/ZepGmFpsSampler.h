#pragma once

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "kit/runtime/ZepLog.h"
#include "platform/routines/Routine.h"

namespace ZephyrGM {

// Measures the frame rate: a number of samples at a given rate of real time, averaged after
// dropping the values more than one standard deviation from the mean.
class ZepGmFpsSampler {
public:
    ZepGmFpsSampler();
    ~ZepGmFpsSampler();

    // Clears the shared sample list and starts the sampling routine. One sampling at a time: a
    // second call clears the list the first is still filling.
    void TakeSample(int sampleCount, int sampleRate, std::function<void(float averageFps)> callback);

    const std::vector<float>& Samples() const { return _samples; }

    // Population standard deviation of the selected values; the sequence must not be empty.
    template <typename Seq, typename Selector>
    static double StandardDeviation(const Seq& sequence, Selector selector) {
        double sum = 0;
        size_t n = 0;
        for (const auto& item : sequence) {
            sum += static_cast<double>(selector(item));
            ++n;
        }
        const double mean = sum / static_cast<double>(n);
        double squares = 0;
        for (const auto& item : sequence) {
            const double d = static_cast<double>(selector(item)) - mean;
            squares += d * d;
        }
        return std::sqrt(squares / static_cast<double>(n));
    }

    // The elements whose selected value lies within k standard deviations of the mean, in input
    // order (mean and deviation taken once over all elements).
    template <typename Seq, typename Selector>
    static auto SkipOutliers(const Seq& sequence, double k, Selector selector) {
        using T = std::decay_t<decltype(*std::begin(sequence))>;
        std::vector<T> kept;
        double sum = 0;
        size_t n = 0;
        for (const auto& item : sequence) {
            sum += static_cast<double>(selector(item));
            ++n;
        }
        const double mean = sum / static_cast<double>(n);
        const double deviation = StandardDeviation(sequence, selector);
        for (const auto& item : sequence)
            if (std::abs(static_cast<double>(selector(item)) - mean) <= k * deviation) kept.push_back(item);
        return kept;
    }

    // The mean of the samples without outliers (k = 1); 0 for no samples.
    static float AverageWithoutOutliers(const std::vector<float>& samples);

private:
    platform::Routine SampleRoutine(int sampleCount, int sampleRate, std::function<void(float)> callback,
                                    std::weak_ptr<int> alive);

    std::vector<float> _samples;
    ZephyrLog::ZepLog _log;
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

}  // namespace ZephyrGM
