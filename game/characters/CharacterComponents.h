#pragma once

namespace CpiTemplate::Game::Scripts::Behaviours {

// Registers the prefab component types "BrickBehaviour" {"boxCollider", "health"},
// "WheelBehaviour" {"rotationSpeed"} and "BillboardBehaviour" {}.
void RegisterCharacterComponents();

}  // namespace CpiTemplate::Game::Scripts::Behaviours
