#pragma once

namespace CpiTemplate::Game::Scripts::Behaviours {
class VyxLevelBehaviour;
}

namespace Game::Scripts::UI {

// The level being played: the in-game controller's current level, else the first race level in
// the scene (tools and tests without the game loop). None without either; nothing is logged.
CpiTemplate::Game::Scripts::Behaviours::VyxLevelBehaviour* CurrentScreensLevel();

}  // namespace Game::Scripts::UI
