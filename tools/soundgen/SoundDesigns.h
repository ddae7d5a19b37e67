#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/soundgen/Synth.h"

namespace soundgen {

// One sound of the game: its file name (without ".wav") and how long it is.
struct SoundDesign {
    std::string name;
    float seconds;
    bool loop;
    float peak;
    void (*render)(Buffer&, Noise&);
};

const std::vector<SoundDesign>& Designs();

// The sound as the generator renders it from `seed`, as WAV bytes.
std::vector<uint8_t> Render(const SoundDesign& design, uint32_t seed);

// Writes every sound as <dir>/<name>.wav.
bool WriteSounds(const std::string& dir, uint32_t seed, std::string* error);

// The seed the committed sounds were made with.
constexpr uint32_t DefaultSeed = 7;

}  // namespace soundgen
