#pragma once

#include "game/characters/CharacterBehaviour.h"

namespace CpiTemplate::Game::Scripts::Behaviours {

// A computer-driven runner: never pauses and never steers; the shared runner logic follows the
// walls and slides around separators at the bot's own speeds.
class BotBehaviour : public CharacterBehaviour {
public:
    void OnCreate() override;
    void OnDestroyed() override;
    std::string TypeName() const override { return "BotBehaviour"; }
};

}  // namespace CpiTemplate::Game::Scripts::Behaviours
