#pragma once

#include <functional>

#include "game/loop/MiniGameType.h"
#include "platform/core/ProcessState.h"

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

// Calls the runners make into parts built on top of them; an empty hook is skipped.
struct CharacterHooks {
    // The player's runner entering a climb section (true) and leaving the climb state (false):
    // the camera controller switches its climb camera.
    static inline platform::StaticHook<void(bool on)> ClimbCamera;
    // Every physics step of the player's runner while it runs: the share of the track covered
    // (1 - remaining distance / level length, not clamped). The HUD fills its race bar with it.
    static inline platform::StaticHook<void(float fill)> RaceProgress;

    static void Reset() {
        ClimbCamera = {};
        RaceProgress = {};
    }
};

}  // namespace CpiTemplate::Game::Scripts::Behaviours
