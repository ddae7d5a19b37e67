#pragma once

#include "game/core/MiniGameType.h"

namespace CpiTemplate::Game::Scripts::Behaviours {

// What a runner asks of its skin component (the skin layer implements it on the runner object).
// A runner without one has no bonus counts and no wheels.
class ICharacterSkin {
public:
    virtual ~ICharacterSkin() = default;
    // For each mini-game, the number of shown skin parts that grant it; absent types are left out.
    virtual MiniGameValueDictionary GetMiniGameBonusValues() = 0;
    virtual bool IsUsingWheels() const = 0;
    virtual void ToggleWheelRun(bool on) = 0;
};

}  // namespace CpiTemplate::Game::Scripts::Behaviours
