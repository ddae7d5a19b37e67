#pragma once

#include <memory>

#include "platform/math/Color.h"

namespace platform {
class Texture2D;
}

namespace CpiTemplate::Game::Scripts::Behaviours {

// The runner's head texture for the built-in sphere: skin all round, with two eyes, cheeks and
// a smile painted where the sphere faces forward (+Z, u = 0.25). Made once per skin colour.
std::shared_ptr<platform::Texture2D> RunnerFaceTexture(platform::Color skin);

}  // namespace CpiTemplate::Game::Scripts::Behaviours
