#pragma once

#include "platform/render/ParticleSystem.h"

namespace platform {

// Ready-made settings for the game's effects.
namespace ParticlePresets {
// A one-shot burst of spinning paper squares in bright colours that shoot up and flutter down.
ParticleSettings Confetti();
// A steady plume of soft grey puffs that rise, grow and fade.
ParticleSettings Smoke();
// A short spray of small bright sparks in every direction.
ParticleSettings HitSparks();
}  // namespace ParticlePresets

}  // namespace platform
