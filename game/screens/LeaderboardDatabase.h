#pragma once

#include <array>
#include <memory>
#include <string>

#include "game/screens/CountryFlagsContainer.h"
#include "platform/scene/Component.h"

namespace CpiTemplate::ZephyrFakeLeaderboard {

// Names and flags of the invented competitors.
class LeaderboardDatabase : public platform::Component {
public:
    static constexpr std::array<const char*, 20> Names = {"Luke",   "Marianna", "Wilson",  "Annabel", "Marshall",
                                                          "Dawson", "Anderson", "Jake",    "Ainsley", "Jacqueline",
                                                          "Pierre", "Princess", "Ireland", "Sam",     "Maximo",
                                                          "David",  "Hannah",   "Kristin", "Lia",     "Christine"};

    // Scene data.
    std::shared_ptr<CountryFlagsContainer> _countryFlagsContainer;

    // "YOU" for the player, else a random name (repeats allowed).
    std::string GetName(bool isPlayer) const;
    // The "row" flag for the player, else the flag of a random country.
    std::shared_ptr<platform::Sprite> GetFlag(bool isPlayer) const;

    std::string TypeName() const override { return "LeaderboardDatabase"; }
};

}  // namespace CpiTemplate::ZephyrFakeLeaderboard
