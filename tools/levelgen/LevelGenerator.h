#pragma once

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Result.h"

namespace levelgen {

// One track section of a compact description.
struct SectionDescription {
    std::string type;        // "Run", "Swim", "Climb", "Hit" or "Lift"
    float length = 0;        // along the track (Run, Swim, Hit, Lift)
    bool separator = false;  // Run: a divider down the middle
    float height = 0;        // Climb: wall height
    float top = 0;           // Climb: platform length on top of the wall
};

struct LevelDescription {
    std::string name;
    std::string skyTop, skyBottom;
    std::string groundColor, wallColor;
    std::vector<SectionDescription> sections;
};

// Reads the description file's JSON text; a malformed or out-of-range description fails, saying
// which level and what was wrong.
platform::Result<std::vector<LevelDescription>> ParseDescriptions(const std::string& text);
platform::Result<std::vector<LevelDescription>> LoadDescriptions(const std::string& path);

// The level prefab for one description.
nlohmann::ordered_json GenerateLevel(const LevelDescription& desc);

// Race length in track units from the start line to the finish line.
float TrackLength(const LevelDescription& desc);

// Seconds a runner with these base values ("Run", "Swim", "Climb", "Lift" speeds and "Hit"
// damage per blow) needs from the start to the finish, with `blowInterval` seconds per blow on a
// brick wall of health 100.
float EstimateRaceSeconds(const LevelDescription& desc, const std::map<std::string, float>& values, float blowInterval);

}  // namespace levelgen
