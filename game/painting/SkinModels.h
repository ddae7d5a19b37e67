#pragma once

#include "game/painting/SkinCatalogue.h"
#include "platform/math/Color.h"

namespace platform {
class GameObject;
}

namespace CpiTemplate::Game::Scripts::Behaviours {
class CharacterSkinBehaviour;
}

namespace game {

// Dresses a runner: under each limb "Model/<BodyPart>" (made when missing) a "Default" object
// (the limb's own look, moved there so it can be switched), one object per catalogue part built
// from primitives, and for the player a "Painted" patch that shows the painting of that part.
// Adds CharacterSkinBehaviour (and PaintedTextureBehaviour for the player) to the runner, with
// every skin part hidden and the defaults shown.
CpiTemplate::Game::Scripts::Behaviours::CharacterSkinBehaviour& AttachSkinParts(platform::GameObject& runner,
                                                                                const SkinCatalogue& catalogue,
                                                                                bool isPlayer,
                                                                                platform::Color bodyColor);

}  // namespace game
