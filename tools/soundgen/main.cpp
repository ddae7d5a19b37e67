// Writes the game's sounds: soundgen [output folder, default assets/sounds] [seed].
#include <iostream>
#include <string>

#include "tools/soundgen/SoundDesigns.h"

// Exits with 0 on success, 1 when the sounds can't be written and 2 for a bad seed, so scripts can
// tell them apart.
int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : "assets/sounds";
    uint32_t seed = soundgen::DefaultSeed;
    try {
        // stoul throws if no number can be read, which ends the run before WriteSounds is called.
        if (argc > 2) seed = static_cast<uint32_t>(std::stoul(argv[2]));
    } catch (const std::exception&) {
        std::cerr << "soundgen: the seed must be a whole number, not " << argv[2] << "\n";
        return 2;
    }
    std::string error;
    if (!soundgen::WriteSounds(dir, seed, &error)) {
        std::cerr << "soundgen: " << error << "\n";
        return 1;
    }
    std::cout << "soundgen: wrote " << soundgen::Designs().size() << " sounds to " << dir << " (seed " << seed << ")\n";
    return 0;
}
