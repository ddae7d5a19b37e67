/*
 * Gathers the rigid bodies below a wall at creation and throws them loose when its health is first
 * written as 0 or less. SetHealth drives the whole collapse: collider off, event raised, then
 * Explode, which the dead flag limits to a single run.
 */
#include "game/characters/BrickBehaviour.h"

#include "game/characters/CharacterBehaviour.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/GameObject.h"

namespace CpiTemplate::Game::Scripts::Behaviours {

void BrickBehaviour::OnCreate() {
    if (!_boxCollider) {
        platform::Transform* holder = _boxColliderPath.empty() ? &transform() : transform().Find(_boxColliderPath);
        if (!holder)
            platform::Log::Error("BrickBehaviour: no object at '" + _boxColliderPath + "' in " + gameObject().Name());
        else
            _boxCollider = holder->gameObject().GetComponent<platform::BoxCollider>();
    }
    // Only the children's subtrees are searched, so a rigid body on the wall's own object does not
    // count as a brick.
    _bricks.clear();
    for (platform::Transform* child : transform().Children())
        for (platform::RigidBody* body : child->gameObject().GetComponentsInChildren<platform::RigidBody>(true))
            _bricks.emplace_back(body);
}

CharacterBehaviour* BrickBehaviour::Owner() const { return _owner.Get(); }
void BrickBehaviour::SetOwner(CharacterBehaviour* runner) { _owner = runner; }

void BrickBehaviour::SetHealth(float value) {
    if (value <= 0) {
        if (platform::BoxCollider* collider = _boxCollider.Get()) collider->SetEnabled(false);
        // On the first collapse, handlers still see IsDead as false and Health at its old value,
        // because both are written after this call.
        OnBricksExplode.Raise();
        Explode();
    }
    // Stored without clamping: 10 health less a blow of 25 leaves -15.
    _health = value;
}

void BrickBehaviour::Explode() {
    if (_isDead) return;
    for (auto& brick : _bricks) {
        platform::RigidBody* body = brick.Get();
        if (!body) continue;
        body->SetUseGravity(true);
        // A kinematic body ignores impulses, so this has to come before AddImpulse.
        body->SetIsKinematic(false);
        // Whole numbers: x in [-5, 4], y in [5, 14], z in [1, 6].
        platform::Vector3 impulse(static_cast<float>(platform::Random::Range(-5, 5)),
                                  static_cast<float>(platform::Random::Range(5, 15)),
                                  static_cast<float>(platform::Random::Range(1, 7)));
        body->AddImpulse(impulse);
        platform::GameObject::Destroy(&body->gameObject(), 10.0f);
    }
    _isDead = true;
}

}  // namespace CpiTemplate::Game::Scripts::Behaviours
