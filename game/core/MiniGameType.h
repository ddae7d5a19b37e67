/*
 * Names the obstacle sections of a track, converts them to text and back, and defines two
 * dictionaries keyed by section.
 */
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "kit/runtime/SerializableDictionary.h"

namespace CpiTemplate::Game::Scripts::Behaviours {

// The obstacle sections of a track.
enum class MiniGameType { Swim = 0, Climb = 1, Run = 2, Hit = 3, Lift = 4 };

// ParseMiniGameType searches this list, so a section left out here cannot be parsed even when
// MiniGameName knows it.
inline constexpr std::array<MiniGameType, 5> AllMiniGameTypes = {
    MiniGameType::Swim, MiniGameType::Climb, MiniGameType::Run, MiniGameType::Hit, MiniGameType::Lift};

constexpr std::string_view MiniGameName(MiniGameType type) {
    switch (type) {
        case MiniGameType::Swim:
            return "Swim";
        case MiniGameType::Climb:
            return "Climb";
        case MiniGameType::Run:
            return "Run";
        case MiniGameType::Hit:
            return "Hit";
        case MiniGameType::Lift:
            return "Lift";
    }
    return "Unknown";
}

// Compares the text with the name of each listed section, case included: "Climb" gives Climb,
// while "climb" or "Unknown" gives nullopt.
inline std::optional<MiniGameType> ParseMiniGameType(std::string_view name) {
    for (MiniGameType t : AllMiniGameTypes)
        if (MiniGameName(t) == name) return t;
    return std::nullopt;
}

// A value per mini-game (runner speeds and bonuses).
class MiniGameValueDictionary
    : public ZephyrUtils::SerializableDictionary::SerializableDictionary<MiniGameType, float> {};

// The section tag of each mini-game, in authored order.
class MiniGameTagDictionary
    : public ZephyrUtils::SerializableDictionary::SerializableDictionary<MiniGameType, std::string> {};

}  // namespace CpiTemplate::Game::Scripts::Behaviours
