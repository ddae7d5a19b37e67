#pragma once

#include <limits>
#include <type_traits>

namespace platform {

// Integer sums and products that stop at the type's limits instead of wrapping.
template <typename T>
T SaturatingAdd(T a, T b) {
    static_assert(std::is_integral_v<T>);
    T result;
    if (!__builtin_add_overflow(a, b, &result)) return result;
    return b > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
}

template <typename T>
T SaturatingMultiply(T a, T b) {
    static_assert(std::is_integral_v<T>);
    T result;
    if (!__builtin_mul_overflow(a, b, &result)) return result;
    return (a < 0) != (b < 0) ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
}

}  // namespace platform
