#pragma once

#include <string>
#include <vector>

namespace Game::Scripts {

// Checks the level asset "Levels/Level_" + name against the level layout before the game shows
// anything: every component field (through the component factories), the references of the
// race level, the tagged sections with their entry triggers, brick walls and the finish trigger.
// Throws platform::PrefabError naming the file, the field or object, and the reason. Needs a
// current engine; the check builds the level under an inactive holder and removes it again,
// so no component of the level is created.
void ValidateLevel(const std::string& name);
void ValidateLevels(const std::vector<std::string>& names);

}  // namespace Game::Scripts
