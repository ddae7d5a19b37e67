#pragma once

namespace game {
struct RunnerTuning;
}
namespace platform {
class Transform;
}

namespace CpiTemplate::Game::Scripts::Behaviours {

class CharacterBehaviour;

// Builds a runner from primitives: a root on layer "Character" with the capsule mover, the
// animator, the animation controller and a PlayerBehaviour (isPlayer) or BotBehaviour, whose
// first child "Model" holds "Body" with the limbs "Head", "Torso", "LeftHand", "RightHand",
// "LeftLeg" and "RightLeg" (separate objects, each with its primitive under it, so skin parts can
// replace them), plus the hit sparks. Values come from the tuning; the runner is named after it.
CharacterBehaviour& BuildRunner(const game::RunnerTuning& tuning, bool isPlayer, platform::Transform* parent = nullptr);

// Sets the layer collisions runners rely on in the current physics world: movers pass through
// water, other runners and loose bricks. Safe to call again.
void ConfigureCharacterLayers();

}  // namespace CpiTemplate::Game::Scripts::Behaviours
