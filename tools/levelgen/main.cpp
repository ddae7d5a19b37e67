// levelgen [descriptions.json] [output dir]: writes assets/levels/Level_<name>.json for every
// described level.
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/levelgen/LevelGenerator.h"

// NOLINTNEXTLINE(bugprone-exception-escape): a fault past start-up is a bug; std::terminate shows it
int main(int argc, char** argv) {
    std::string descriptions = argc > 1 ? argv[1] : "tools/levelgen/levels.json";
    std::string outDir = argc > 2 ? argv[2] : "assets/levels";
    auto loaded = levelgen::LoadDescriptions(descriptions);
    if (!loaded.Ok()) {
        std::fprintf(stderr, "levelgen: %s\n", loaded.Error().c_str());
        return 1;
    }
    for (const auto& desc : *loaded) {
        std::string path = outDir + "/Level_" + desc.name + ".json";
        std::ofstream out(path, std::ios::binary);
        if (!out) {
            std::fprintf(stderr, "levelgen: cannot write %s\n", path.c_str());
            return 1;
        }
        out << levelgen::GenerateLevel(desc).dump(1) << "\n";
        std::printf("%s (%.0f units)\n", path.c_str(), levelgen::TrackLength(desc));
    }
    return 0;
}
