/*
 * Starts from the defaults and overwrites them with the keys found in the file, stopping at the
 * first bad one.
 */
#include "platform/startup/DisplaySettings.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace platform {

Result<DisplaySettings> LoadDisplaySettings(const std::string& file) {
    DisplaySettings settings;
    if (file.empty()) return settings;
    std::ifstream in(file);
    if (!in) return Failure{file + ": cannot be read"};
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions off, a syntax error yields a discarded value, which is no object and so
    // fails the next check too.
    nlohmann::json root = nlohmann::json::parse(text.str(), nullptr, false);
    if (!root.is_object()) return Failure{file + ": expected a JSON object"};
    auto size = [&](const char* key, int& out) {
        auto it = root.find(key);
        // An absent key counts as success and leaves the default: a file with only "windowWidth":
        // 720 gives 720 × 960.
        if (it == root.end()) return true;
        // The type test comes first because get<int>() throws on a string; 540.0 is refused as
        // well, being a floating-point number.
        if (!it->is_number_integer() || it->get<int>() < 64 || it->get<int>() > 8192) return false;
        out = it->get<int>();
        return true;
    };
    for (auto [key, out] :
         {std::pair{"windowWidth", &settings.windowWidth}, std::pair{"windowHeight", &settings.windowHeight}})
        if (!size(key, *out))
            return Failure{file + ": field '" + key + "': expected a whole number of pixels from 64 to 8192"};
    if (auto it = root.find("dataDir"); it != root.end()) {
        if (!it->is_string() || it->get<std::string>().empty())
            return Failure{file + ": field 'dataDir': expected a folder path"};
        settings.dataDir = it->get<std::string>();
    }
    return settings;
}

}  // namespace platform
