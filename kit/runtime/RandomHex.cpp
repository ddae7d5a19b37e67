/*
 * Draws 32 bits at a time from std::random_device and turns them into hex text, lowest four bits
 * first.
 */
#include "kit/runtime/RandomHex.h"

#include <cstdint>
#include <random>

namespace ZephyrUtils {

std::string RandomHex(size_t digits) {
    static const char* hex = "0123456789abcdef";
    std::random_device source;
    std::string text;
    uint32_t bits = 0;
    for (size_t i = 0; i < digits; ++i) {
        // One draw covers eight digits, so a ninth needs a second.
        if (i % 8 == 0) bits = source();
        text += hex[bits & 15];
        bits >>= 4;
    }
    return text;
}

}  // namespace ZephyrUtils
