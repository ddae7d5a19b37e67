/*
 * Turns JSON settings for the screens into a ScreensTuning. Loading goes from the file to its
 * "screens" object, or to the whole root when there is none, and then field by field over a
 * default-constructed ScreensTuning. The readers throw a Failure naming the file and field at the
 * first bad value, and ParseScreensTuning turns that into a failed Result, so a caller gets
 * complete settings or an error, not a half-filled struct.
 */
#include "game/screens/ScreensTuning.h"

#include "platform/scene/GameObject.h"

#include "game/screens/ScreenAssets.h"

#include "platform/scene/Prefab.h"

namespace Game::Scripts::UI {

namespace {

// Channels are scaled from 0..255 to 0..1, and alpha is 1 when the last pair is absent: "#FF8000"
// gives 1.0, 0.502, 0.0, 1.0.
platform::Color ParseColor(const nlohmann::json& value, const std::string& file, const std::string& field) {
    if (!value.is_string()) throw platform::Failure::At(file, field, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
    std::string hex = value.get<std::string>();
    if ((hex.size() != 7 && hex.size() != 9) || hex[0] != '#')
        throw platform::Failure::At(file, field, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", not \"" + hex + "\"");
    // `at` is the index of a pair's first digit. The '#' takes index 0, so pairs start at 1, 3, 5
    // and, in the nine-character form, 7.
    auto byte = [&](size_t at) {
        size_t used = 0;
        int v = 0;
        try {
            // stoi stops quietly at the first character it can't use: "1G" yields 1 with `used` at
            // 1, which the check on `used` rejects. "GG" throws instead.
            v = std::stoi(hex.substr(at, 2), &used, 16);
        } catch (const std::exception&) {
            // Sends the no-digits case through the same check, so both report the field.
            used = 0;
        }
        if (used != 2) throw platform::Failure::At(file, field, "not a hex colour: \"" + hex + "\"");
        return static_cast<float>(v) / 255.0f;
    };
    return {byte(1), byte(3), byte(5), hex.size() == 9 ? byte(7) : 1.0f};
}

ScreensTuning ReadScreensTuning(const nlohmann::json& screens, const std::string& file) {
    ScreensTuning t;
    if (!screens.is_object()) throw platform::Failure::At(file, "screens", "expected an object");
    // The loop follows the keys present, so an omitted field keeps its default and a misspelt one
    // reaches the final else and fails.
    for (const auto& [key, value] : screens.items()) {
        if (key == "adsAvailable" || key == "leaderboardActive") {
            if (!value.is_boolean()) throw platform::Failure::At(file, "screens." + key, "expected true or false");
            (key == "adsAvailable" ? t.adsAvailable : t.leaderboardActive) = value.get<bool>();
        } else if (key == "countdownStart" || key == "coinCount") {
            // A number written as 3.0 is a float to the JSON library and fails here, though its
            // value is whole.
            if (!value.is_number_integer()) throw platform::Failure::At(file, "screens." + key, "expected an integer");
            int v = value.get<int>();
            if (key == "countdownStart" && (v < 1 || v > 10))
                throw platform::Failure::At(file, "screens." + key, "must be 1..10");
            if (key == "coinCount" && (v < 1 || v > 40))
                throw platform::Failure::At(file, "screens." + key, "must be 1..40");
            (key == "countdownStart" ? t.countdownStart : t.coinCount) = v;
        } else if (key == "multipliers") {
            if (!value.is_array() || value.empty())
                throw platform::Failure::At(file, "screens.multipliers", "expected a non-empty array");
            // The file's list replaces the default multipliers instead of extending them.
            t.multipliers.clear();
            for (size_t i = 0; i < value.size(); ++i) {
                // The type test comes first so that get<int>() doesn't throw the library's own
                // error, which would lack the file and index.
                if (!value[i].is_number_integer() || value[i].get<int>() < 1)
                    throw platform::Failure::At(file, "screens.multipliers[" + std::to_string(i) + "]",
                                                "expected a whole number >= 1");
                t.multipliers.push_back(value[i].get<int>());
            }
        } else if (key == "palette") {
            if (!value.is_object()) throw platform::Failure::At(file, "screens.palette", "expected an object");
            for (const auto& [name, colour] : value.items()) {
                const std::string field = "screens.palette." + name;
                platform::Color c = ParseColor(colour, file, field);
                ScreensPalette& p = t.palette;
                if (name == "primary")
                    p.primary = c;
                else if (name == "go")
                    p.go = c;
                else if (name == "accent")
                    p.accent = c;
                else if (name == "danger")
                    p.danger = c;
                else if (name == "panel")
                    p.panel = c;
                else if (name == "text")
                    p.text = c;
                else if (name == "textDark")
                    p.textDark = c;
                else if (name == "dim")
                    p.dim = c;
                else
                    throw platform::Failure::At(file, field, "unknown colour");
            }
        } else {
            throw platform::Failure::At(file, "screens." + key, "unknown field");
        }
    }
    return t;
}

}  // namespace

platform::Result<ScreensTuning> ParseScreensTuning(const nlohmann::json& screens, const std::string& file) {
    return platform::Catching([&] { return ReadScreensTuning(screens, file); });
}

platform::Result<ScreensTuning> LoadScreensTuning(const std::string& path) {
    auto read = ScreenAssets::ReadJson(path);
    if (!read.Ok()) return platform::FailureOf(read);
    const nlohmann::json& root = *read;
    // Both layouts report fields as "screens.<key>", even when the settings sit at the root.
    if (root.is_object() && root.contains("screens")) return ParseScreensTuning(root["screens"], path);
    return ParseScreensTuning(root, path);
}

std::string DefaultScreensTuningPath() { return platform::Resources::Root() + "/config/screens.json"; }

}  // namespace Game::Scripts::UI
