#pragma once

namespace CpiTemplate::Game::Scripts::Behaviours {
class VyxLevelBehaviour;
}

namespace Game::Scripts::Controllers {

// The level being played: the in-game controller's current level. None without a controller
// or a level; nothing is logged, since scenes without the game loop ask too.
CpiTemplate::Game::Scripts::Behaviours::VyxLevelBehaviour* CurrentLevel();

}  // namespace Game::Scripts::Controllers
