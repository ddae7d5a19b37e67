#pragma once

#include <cstdint>
#include <random>

#include "platform/core/ProcessState.h"

namespace platform {

// The program's one seeded random source (--seed); tests seed it for repeatable runs.
class Random {
public:
    static constexpr uint32_t DefaultSeed = 5489u;
    static void Seed(uint32_t seed) { Engine().seed(seed); }
    // Integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive) {
        if (maxExclusive <= minInclusive) return minInclusive;
        return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(Engine());
    }
    // Float in [min, max].
    static float Range(float min, float max) {
        if (max <= min) return min;
        return std::uniform_real_distribution<float>(min, max)(Engine());
    }
    static float Value() { return Range(0.0f, 1.0f); }
    static std::mt19937& Engine() {
        static std::mt19937 engine(DefaultSeed);
        static ResetEntry reset([] { engine.seed(DefaultSeed); });
        return engine;
    }
};

}  // namespace platform
