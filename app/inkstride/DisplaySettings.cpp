/*
 * Reads the window size and data folder from a JSON settings file, falling back to defaults for
 * missing keys. Read returns either complete settings or none with a message, and
 * LoadDisplaySettings packs both into one result.
 */
#include "app/inkstride/DisplaySettings.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace app {

namespace {

std::optional<DisplaySettings> Read(const std::string& file, std::string& error) {
    DisplaySettings settings;
    if (file.empty()) return settings;
    std::ifstream in(file);
    if (!in) {
        error = file + ": cannot be read";
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    // Parsing with exceptions off turns malformed text into a discarded value, so the object test
    // below catches both broken JSON and valid JSON of another kind.
    nlohmann::json root = nlohmann::json::parse(text.str(), nullptr, false);
    if (!root.is_object()) {
        error = file + ": expected a JSON object";
        return std::nullopt;
    }
    auto size = [&](const char* key, int& out) {
        auto it = root.find(key);
        // A missing key is not an error; the default already in the settings stays.
        if (it == root.end()) return true;
        // The type is tested first, so text or 540.0 is refused before get<int> runs. 64 and 8192
        // themselves are accepted.
        if (!it->is_number_integer() || it->get<int>() < 64 || it->get<int>() > 8192) {
            error = file + ": field '" + key + "': expected a whole number of pixels from 64 to 8192";
            return false;
        }
        out = it->get<int>();
        return true;
    };
    // Stops at the first bad field, so the message names the width when both are wrong.
    if (!size("windowWidth", settings.windowWidth) || !size("windowHeight", settings.windowHeight)) return std::nullopt;
    if (auto it = root.find("dataDir"); it != root.end()) {
        if (!it->is_string() || it->get<std::string>().empty()) {
            error = file + ": field 'dataDir': expected a folder path";
            return std::nullopt;
        }
        settings.dataDir = it->get<std::string>();
    }
    return settings;
}

}  // namespace

DisplaySettingsResult LoadDisplaySettings(const std::string& file) {
    DisplaySettingsResult result;
    result.settings = Read(file, result.error);
    return result;
}

}  // namespace app
