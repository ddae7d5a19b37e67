/*
 * Turns the JSON sound table into a SoundTable in which each cue has a checked entry, or into a
 * failure naming the file and the field. LoadSoundTable opens the file and runs ReadSoundTable
 * inside platform::Catching, so the parsing helpers can throw at the first problem instead of
 * passing errors back up. ReadSoundTable checks the outer shape and the cue names before it parses
 * entries, and ParseEntry checks one cue, including that its sound file exists on disk.
 */
#include "game/audio/SoundTable.h"

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/scene/Prefab.h"

namespace game {

using platform::Failure;

namespace {

// A number in [0, max]; `range` says so in the error.
float Fraction(const nlohmann::json& cue, const char* key, float fallback, float max, const char* range,
               const std::string& file, const std::string& field) {
    if (!cue.contains(key)) return fallback;
    const auto& value = cue[key];
    // The type test has to come first, because get<float> throws the JSON library's own error on a
    // string or null. Both ends are allowed: a pitchVariation of 0.5 passes, giving a lowest pitch
    // of 1 - 0.5 = 0.5, while 0.6 fails.
    if (!value.is_number() || value.get<float>() < 0 || value.get<float>() > max)
        throw Failure::At(file, field + "." + key, std::string("expected a number from ") + range);
    return value.get<float>();
}

bool Flag(const nlohmann::json& cue, const char* key, const std::string& file, const std::string& field) {
    if (!cue.contains(key)) return false;
    if (!cue[key].is_boolean()) throw Failure::At(file, field + "." + key, "expected true or false");
    return cue[key].get<bool>();
}

SoundEntry ParseEntry(const nlohmann::json& cue, const std::filesystem::path& soundDir, const std::string& file,
                      const std::string& field) {
    if (!cue.is_object()) throw Failure::At(file, field, "expected an object");
    if (!cue.contains("file") || !cue["file"].is_string())
        throw Failure::At(file, field + ".file", "expected a file name");
    // A name like "sub/tap.wav" is caught by its parent path. "." and ".." have no parent path and
    // equal their own filename, so they need their own tests.
    const std::filesystem::path name = cue["file"].get<std::string>();
    // Only plain names inside the sound folder.
    if (name.empty() || name.has_parent_path() || name.filename() != name || name == "." || name == "..")
        throw Failure::At(file, field + ".file", "expected a file name inside " + soundDir.string());
    SoundEntry entry;
    entry.file = (soundDir / name).string();
    if (!std::filesystem::is_regular_file(entry.file))
        throw Failure::At(file, field + ".file", "no such sound: " + entry.file);
    entry.volume = Fraction(cue, "volume", 1.0f, 1.0f, "0 to 1", file, field);
    entry.pitchVariation = Fraction(cue, "pitchVariation", 0.0f, 0.5f, "0 to 0.5", file, field);
    entry.volumeVariation = Fraction(cue, "volumeVariation", 0.0f, 1.0f, "0 to 1", file, field);
    entry.loop = Flag(cue, "loop", file, field);
    entry.music = Flag(cue, "music", file, field);
    return entry;
}

SoundTable ReadSoundTable(std::ifstream& in, const std::string& path) {
    // With exceptions off, the parser returns a discarded value for bad JSON, which the next line
    // reports with the file's path.
    nlohmann::json root = nlohmann::json::parse(in, nullptr, false);
    if (root.is_discarded()) throw Failure::At(path, "", "not valid JSON");
    if (!root.is_object() || !root.contains("cues") || !root["cues"].is_object())
        throw Failure::At(path, "cues", "expected an object of cues");
    const auto& cues = root["cues"];
    // Unknown names are refused before missing ones are looked for, so a misspelt "Spash" is
    // reported itself, not as a missing "Splash".
    for (const auto& [name, value] : cues.items())
        if (!SoundCueFromName(name)) throw Failure::At(path, "cues." + name, "not a sound cue of the game");
    const std::filesystem::path soundDir = std::filesystem::path(platform::Resources::Root()) / "sounds";
    SoundTable table;
    // Goes by SoundCueNames, not by the file's order, so that entries[i] belongs to the cue with
    // value i, as SoundTable's operator[] expects.
    for (size_t i = 0; i < SoundCueNames.size(); ++i) {
        const std::string name(SoundCueNames[i]);
        if (!cues.contains(name)) throw Failure::At(path, "cues." + name, "missing");
        table.entries[i] = ParseEntry(cues[name], soundDir, path, "cues." + name);
    }
    return table;
}

}  // namespace

platform::Result<SoundTable> LoadSoundTable(const std::string& path) {
    std::ifstream in(path);
    if (!in) return Failure::At(path, "", "cannot read the file");
    return platform::Catching([&] { return ReadSoundTable(in, path); });
}

std::string DefaultSoundTablePath() { return platform::Resources::Root() + "/config/sounds.json"; }

}  // namespace game
