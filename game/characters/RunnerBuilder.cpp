/*
 * Assembles a complete runner object in code, from coloured primitives up to the behaviour that
 * drives it. BuildRunner sets the collision layers, makes an inactive root, hangs the model and
 * the hit sparks under it, adds the mover, animator and behaviour, links them through plain
 * pointers, and activates the root as its last step. BuildModel and Limb give the figure its joint
 * objects, which hold positions, with the scaled meshes one level below. Speeds, bonuses, name and
 * body colour come from the tuning, while body proportions and the skin colour are constants here.
 */
#include "game/characters/RunnerBuilder.h"

#include <memory>
#include <string>

#include "game/characters/BotBehaviour.h"
#include "game/characters/CharacterAnimationController.h"
#include "game/characters/PlayerBehaviour.h"
#include "game/characters/RunnerFace.h"
#include "game/config/Tuning.h"
#include "platform/animation/Animator.h"
#include "platform/animation/ProceduralClips.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/Physics.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticlePresets.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/GameObject.h"

namespace CpiTemplate::Game::Scripts::Behaviours {

using platform::Color;
using platform::GameObject;
using platform::PrimitiveType;
using platform::Vector3;

namespace {

constexpr float kMoverRadius = 0.35f;
constexpr float kMoverHeight = 1.7f;

// Scales red, green and blue and keeps alpha, so a factor below 1 darkens without changing
// opacity: a channel of 0.8 with factor 0.55 gives 0.44. Nothing is clamped, so a factor above 1
// can push a channel past 1.
Color Shade(Color c, float factor) { return {c.r * factor, c.g * factor, c.b * factor, c.a}; }

std::shared_ptr<platform::Material> MakeMaterial(Color color, const std::string& name) {
    return std::make_shared<platform::Material>(color, name);
}

// A joint object (what the animator turns) with its primitive hanging from it.
GameObject& Limb(const std::string& name, platform::Transform& parent, Vector3 joint, PrimitiveType mesh,
                 Vector3 meshOffset, Vector3 meshScale, const std::shared_ptr<platform::Material>& material) {
    GameObject& limb = GameObject::Create(name, &parent);
    limb.transform().SetLocalPosition(joint);
    GameObject& visual = GameObject::Create(name + "Mesh", &limb.transform());
    visual.transform().SetLocalPosition(meshOffset);
    // The scale sits on the mesh object and not on the joint, so anything else hung under the limb
    // keeps its own proportions.
    visual.transform().SetLocalScale(meshScale);
    visual.AddComponent<platform::MeshRenderer>(mesh, material);
    return limb;
}

void BuildModel(platform::Transform& root, Color bodyColor) {
    // One material per group: both hands share the limb shade and both legs the darker leg shade,
    // which keeps the parts apart although they come from a single body colour.
    auto body = MakeMaterial(bodyColor, "RunnerBody");
    auto limbs = MakeMaterial(Shade(bodyColor, 0.8f), "RunnerLimbs");
    auto legs = MakeMaterial(Shade(bodyColor, 0.55f), "RunnerLegs");
    // The face is painted on the head's texture, so nothing sticks out of the sphere.
    auto head = MakeMaterial(Color::white(), "RunnerHead");
    // The skin colour does not depend on bodyColor, so all runners built here ask for the same
    // face: it is painted on the first call and cloned for each later one.
    head->mainTexture = RunnerFaceTexture(Color(1.0f, 0.84f, 0.7f, 1));

    GameObject& model = GameObject::Create("Model", &root);
    GameObject& figure = GameObject::Create("Body", &model.transform());
    platform::Transform& f = figure.transform();

    // A rounded torso: the capsule, wider than deep.
    Limb("Torso", f, {0, 0.82f, 0}, PrimitiveType::Capsule, {0, 0.32f, 0}, {0.52f, 0.35f, 0.36f}, body);
    Limb("Head", f, {0, 1.44f, 0}, PrimitiveType::Sphere, {0, 0.23f, 0}, {0.46f, 0.46f, 0.46f}, head);
    // The joint is at shoulder height and the mesh hangs below it, so the arm swings from its top
    // end: 1.36 - 0.27 puts the mesh centre at 1.09. The legs work the same way, with centres at
    // 0.84 - 0.4 = 0.44.
    Limb("LeftHand", f, {-0.33f, 1.36f, 0}, PrimitiveType::Capsule, {0, -0.27f, 0}, {0.15f, 0.29f, 0.15f}, limbs);
    Limb("RightHand", f, {0.33f, 1.36f, 0}, PrimitiveType::Capsule, {0, -0.27f, 0}, {0.15f, 0.29f, 0.15f}, limbs);
    Limb("LeftLeg", f, {-0.13f, 0.84f, 0}, PrimitiveType::Capsule, {0, -0.4f, 0}, {0.19f, 0.41f, 0.19f}, legs);
    Limb("RightLeg", f, {0.13f, 0.84f, 0}, PrimitiveType::Capsule, {0, -0.4f, 0}, {0.19f, 0.41f, 0.19f}, legs);
}

}  // namespace

void ConfigureCharacterLayers() {
    const int character = platform::Layers::NameToLayer("Character");
    // "Character" is paired with itself as well, which is what lets runners pass through one
    // another.
    for (const char* other : {"Water", "Brick", "Character"}) {
        int layer = platform::Layers::NameToLayer(other);
        if (!platform::Physics::GetIgnoreLayerCollision(character, layer))
            platform::Physics::IgnoreLayerCollision(character, layer, true);
    }
}

CharacterBehaviour& BuildRunner(const game::RunnerTuning& tuning, bool isPlayer, platform::Transform* parent) {
    ConfigureCharacterLayers();
    GameObject& root = GameObject::Create(tuning.name.empty() ? (isPlayer ? "Player" : "Bot") : tuning.name, parent);
    // The root stays inactive until its components are added and their fields assigned, so the
    // runner never goes active half wired. New setup steps belong before the final
    // SetActive(true).
    root.SetActive(false);
    root.SetLayer(platform::Layers::NameToLayer("Character"));
    root.SetTag(isPlayer ? "Player" : "Bot");

    BuildModel(root.transform(), tuning.bodyColor);

    GameObject& sparks = GameObject::Create("HitParticle", &root.transform());
    sparks.transform().SetLocalPosition({0.1f, 1.35f, 0.75f});
    platform::ParticleSettings settings = platform::ParticlePresets::HitSparks();
    // With both flags off, the sparks wait until something plays them, and a burst ends by itself
    // instead of repeating.
    settings.playOnAwake = false;
    settings.looping = false;
    auto& particle = sparks.AddComponent<platform::ParticleSystem>(settings);

    auto& mover = root.AddComponent<platform::CharacterMover>();
    mover.SetRadius(kMoverRadius);
    mover.SetHeight(kMoverHeight);
    // Half the height, 0.85, as the centre puts the bottom of the mover at the root's origin, the
    // level from which the model's joint heights are measured.
    mover.SetCenter({0, kMoverHeight * 0.5f, 0});

    auto& animator = root.AddComponent<platform::Animator>();
    animator.SetStates(platform::ProceduralClips::RunnerStates());
    auto& anim = root.AddComponent<CharacterAnimationController>();
    anim._anim = &animator;

    CharacterBehaviour* runner = nullptr;
    if (isPlayer)
        runner = &root.AddComponent<PlayerBehaviour>();
    else
        runner = &root.AddComponent<BotBehaviour>();
    runner->_miniGameDefaultValues = tuning.miniGameValues;
    // Writes an entry for each mini-game type, so a bonus the tuning lacks becomes 0 instead of a
    // missing key. ContainsKey is asked first, so At is reached only for keys that exist.
    for (MiniGameType type : AllMiniGameTypes)
        runner->_miniGameBonusValues[type] = tuning.bonusValues.ContainsKey(type) ? tuning.bonusValues.At(type) : 0.0f;
    runner->_rotationSpeed = tuning.rotationSpeed;
    runner->_hitParticle = &particle;
    runner->_characterAnimationController = &anim;

    root.SetActive(true);
    return *runner;
}

}  // namespace CpiTemplate::Game::Scripts::Behaviours
