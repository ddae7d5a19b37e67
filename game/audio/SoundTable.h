#pragma once

#include <array>
#include <string>

#include "game/audio/SoundCue.h"
#include "platform/core/Result.h"

namespace game {

// How one cue sounds: its file and how each playing of it varies.
struct SoundEntry {
    // Absolute path of the WAV file.
    std::string file;
    float volume = 1.0f;
    // Each play is at a pitch picked from 1 - pitchVariation, 1 and 1 + pitchVariation.
    float pitchVariation = 0.0f;
    // Each play is at a volume picked from volume × (1 - volumeVariation .. 1).
    float volumeVariation = 0.0f;
    // Plays until stopped (brush, climbing).
    bool loop = false;
    // A music loop: one at a time, crossfaded.
    bool music = false;
};

struct SoundTable {
    std::array<SoundEntry, SoundCueNames.size()> entries;
    const SoundEntry& operator[](SoundCue cue) const { return entries[static_cast<size_t>(cue)]; }
};

// Reads the sound table (assets/config/sounds.json): "cues" maps every cue name to
// {"file", "volume", "pitchVariation", "volumeVariation", "loop", "music"}, files relative to
// "<assets>/sounds/". A missing or malformed file, cue, field or sound file fails, naming the
// file and the field.
platform::Result<SoundTable> LoadSoundTable(const std::string& path);
std::string DefaultSoundTablePath();

}  // namespace game
