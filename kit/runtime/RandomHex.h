#pragma once

#include <cstddef>
#include <string>

namespace ZephyrUtils {

// `digits` lowercase hex digits from the system's random source (not the seeded game random):
// for identifiers that must differ between devices and runs.
std::string RandomHex(size_t digits);

}  // namespace ZephyrUtils
