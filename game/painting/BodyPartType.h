/*
 * Names the body parts and converts them to and from text. ParseBodyPartType has no table of its
 * own: it walks AllBodyPartTypes and compares BodyPartName of each value, so a new value must join
 * the enum, that array and the switch before its name can be parsed.
 */
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace CpiTemplate::Game::Scripts::Behaviours {

// The body parts a canvas and a skin part belong to.
enum class BodyPartType { None = 0, Head = 1, LeftHand = 2, RightHand = 3, LeftLeg = 4, RightLeg = 5 };

// Every value, in enumeration order (None first).
inline constexpr std::array<BodyPartType, 6> AllBodyPartTypes = {BodyPartType::None,     BodyPartType::Head,
                                                                 BodyPartType::LeftHand, BodyPartType::RightHand,
                                                                 BodyPartType::LeftLeg,  BodyPartType::RightLeg};
// The five real body parts, in enumeration order.
inline constexpr std::array<BodyPartType, 5> BodyParts = {
    BodyPartType::Head, BodyPartType::LeftHand, BodyPartType::RightHand, BodyPartType::LeftLeg, BodyPartType::RightLeg};

constexpr std::string_view BodyPartName(BodyPartType type) {
    switch (type) {
        case BodyPartType::None:
            return "None";
        case BodyPartType::Head:
            return "Head";
        case BodyPartType::LeftHand:
            return "LeftHand";
        case BodyPartType::RightHand:
            return "RightHand";
        case BodyPartType::LeftLeg:
            return "LeftLeg";
        case BodyPartType::RightLeg:
            return "RightLeg";
    }
    // Reached only by a number cast to the enum that matches no case, such as 9.
    return "Unknown";
}

// The match is exact, so "head" gives nullopt, while "None" parses to BodyPartType::None, which is
// not the same as nullopt.
inline std::optional<BodyPartType> ParseBodyPartType(std::string_view name) {
    for (BodyPartType t : AllBodyPartTypes)
        if (BodyPartName(t) == name) return t;
    return std::nullopt;
}

}  // namespace CpiTemplate::Game::Scripts::Behaviours
