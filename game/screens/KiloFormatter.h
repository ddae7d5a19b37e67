#pragma once

#include <cstdint>
#include <string>

namespace Game::ZephyrTemplates::UI {

// Short coin amounts: 9.999, 10K, 12.3K, 1.2M, 2.1B (one decimal, truncated; "." groups
// thousands below 10,000). The 64-bit form goes on to "T" from a trillion.
struct KiloFormatter {
    static std::string KiloFormat(int32_t num);
    static std::string KiloFormat(int64_t num);
};

}  // namespace Game::ZephyrTemplates::UI
