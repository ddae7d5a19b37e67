#pragma once

#include <optional>
#include <string>

namespace app {

// The program's own keys of the settings file: "windowWidth", "windowHeight" (pixels, default
// 540 × 960) and "dataDir" (used when --data-dir is not given). Other keys belong to the backend
// client and are left alone.
struct DisplaySettings {
    int windowWidth = 540;
    int windowHeight = 960;
    std::optional<std::string> dataDir;
};

// Start-up settings answer like the backend client's (GmSettingsResult): the settings, or none
// and a message naming the file and the key.
struct DisplaySettingsResult {
    std::optional<DisplaySettings> settings;
    std::string error;  // empty on success
    bool ok() const { return settings.has_value(); }
};

// Reads them from `file` (none: the defaults); fails when the file cannot be read or a value is
// out of range.
DisplaySettingsResult LoadDisplaySettings(const std::string& file);

}  // namespace app
