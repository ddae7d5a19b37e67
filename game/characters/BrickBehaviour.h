#pragma once

#include <string>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/scene/Component.h"

namespace platform {
class BoxCollider;
class RigidBody;
}  // namespace platform

namespace CpiTemplate::Game::Scripts::Behaviours {

class CharacterBehaviour;

// A breakable brick wall: intact until its health first drops to 0, then its blocking collider
// goes off and its bricks burst as free rigid bodies that are removed 10 s later. A Hit section
// holds one wall per lane, each broken by the one runner that takes it (its owner).
class BrickBehaviour : public platform::Component {
public:
    // Raised on every write of a health of 0 or less, before the bricks burst.
    platform::Event<> OnBricksExplode;

    float Health() const { return _health; }
    void SetHealth(float value);
    bool IsDead() const { return _isDead; }
    // The runner that took this wall as its own; none while the wall is free.
    CharacterBehaviour* Owner() const;
    void SetOwner(CharacterBehaviour* runner);

    // Scene data: the blocking collider; `_boxColliderPath` (relative to this object, empty for
    // this object) is resolved at creation when the collider is not set directly.
    platform::Ref<platform::BoxCollider> _boxCollider;
    std::string _boxColliderPath;

    const std::vector<platform::Ref<platform::RigidBody>>& Bricks() const { return _bricks; }

    void OnCreate() override;
    std::string TypeName() const override { return "BrickBehaviour"; }

private:
    void Explode();

    std::vector<platform::Ref<platform::RigidBody>> _bricks;
    float _health = 100;
    bool _isDead = false;
    platform::Ref<CharacterBehaviour> _owner;
};

}  // namespace CpiTemplate::Game::Scripts::Behaviours
