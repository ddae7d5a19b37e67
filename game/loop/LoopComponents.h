#pragma once

namespace Game::Scripts {

// Registers the level prefab component types "VyxLevelBehaviour" and "FinishBehaviour".
void RegisterLoopComponents();

}  // namespace Game::Scripts
