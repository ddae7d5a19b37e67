#pragma once

#include <string>

#include "game/config/Tuning.h"
#include "platform/core/Result.h"

namespace game {

// Registers every prefab component type the levels use: physics, render, UI and animation
// types, the loop's level types and the characters' level props. A layer registered before this
// call keeps its factories.
void RegisterGameComponents();

// What the program does before it shows anything: registers the component types, reads the
// tuning file and checks every level it lists. Fails with the file, the field and the reason.
// Needs a current engine.
platform::Result<Tuning> LoadGameContent(const std::string& tuningPath);

}  // namespace game
