#pragma once

#include <optional>
#include <string>

#include "platform/core/Result.h"

namespace platform {

// A program's own keys of the settings file: "windowWidth", "windowHeight" (pixels, default
// 540 × 960) and "dataDir" (used when --data-dir is not given). Other keys belong to the backend
// client and are left alone.
struct DisplaySettings {
    int windowWidth = 540;
    int windowHeight = 960;
    std::optional<std::string> dataDir;
};

// Reads them from `file` (none: the defaults); fails, naming the file and the key, when the file
// cannot be read or a value is out of range.
Result<DisplaySettings> LoadDisplaySettings(const std::string& file);

}  // namespace platform
