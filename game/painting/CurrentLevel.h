#pragma once

namespace CpiTemplate::Game::Scripts::Behaviours {
class VyxLevelBehaviour;
}

namespace Game::Scripts::Painting {

// The level being played: the in-game controller's current level, else the scene's race level
// (scenes without the game loop, such as tools and tests). None without either.
CpiTemplate::Game::Scripts::Behaviours::VyxLevelBehaviour* CurrentLevel();

}  // namespace Game::Scripts::Painting
