#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace game {

// Every sound the game plays; the names are the keys of the sound table and the "name" of a
// "SoundPlayed" trace line.
enum class SoundCue {
    ButtonTap,
    CanvasZoom,
    PaintLoop,
    InkEmpty,
    SkinReveal,
    CountdownTick,
    CountdownGo,
    Splash,
    Climb,
    BrickBreak,
    Finish,
    Win,
    Lose,
    CoinsFly,
    CoinLand,
    MusicPainting,
    MusicRace,
};

inline constexpr std::array<std::string_view, 17> SoundCueNames = {
    "ButtonTap",   "CanvasZoom", "PaintLoop", "InkEmpty",      "SkinReveal", "CountdownTick",
    "CountdownGo", "Splash",     "Climb",     "BrickBreak",    "Finish",     "Win",
    "Lose",        "CoinsFly",   "CoinLand",  "MusicPainting", "MusicRace",
};

constexpr std::string_view SoundCueName(SoundCue cue) { return SoundCueNames[static_cast<size_t>(cue)]; }

inline std::optional<SoundCue> SoundCueFromName(std::string_view name) {
    for (size_t i = 0; i < SoundCueNames.size(); ++i)
        if (SoundCueNames[i] == name) return static_cast<SoundCue>(i);
    return std::nullopt;
}

}  // namespace game
