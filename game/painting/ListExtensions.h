#pragma once

#include <functional>
#include <vector>

#include "platform/core/Random.h"

namespace Game::Scripts::Utils {

// Random picks and identity search for lists; every random pick of the painting and skin code
// goes through here (and so through the program's seeded random source).
struct ListExtensions {
    static constexpr int MaxPredicateDraws = 100;

    // An element drawn from [startIndex, endIndex); with a predicate, up to 100 draws are tested
    // and the first accepted one returned, after which one more draw is returned untested.
    // An empty range is the caller's error.
    template <typename T>
    static const T& GetRandomElement(const std::vector<T>& list, int startIndex, int endIndex,
                                     const std::function<bool(const T&)>& predicate = {}) {
        if (predicate) {
            for (int i = 0; i < MaxPredicateDraws; ++i) {
                const T& candidate = list[static_cast<size_t>(platform::Random::Range(startIndex, endIndex))];
                if (predicate(candidate)) return candidate;
            }
        }
        return list[static_cast<size_t>(platform::Random::Range(startIndex, endIndex))];
    }
    template <typename T>
    static const T& GetRandomElement(const std::vector<T>& list, const std::function<bool(const T&)>& predicate = {}) {
        return GetRandomElement(list, 0, static_cast<int>(list.size()), predicate);
    }

    // Index of the first element that is the same object as `object` (by address), or -1.
    template <typename T>
    static int IndexOf(const std::vector<T*>& list, const T* object) {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == object) return static_cast<int>(i);
        return -1;
    }
};

}  // namespace Game::Scripts::Utils
