#pragma once

namespace platform {

// Registers the prefab component types "BoxCollider", "SphereCollider", "CapsuleCollider",
// "QuadCollider", "CharacterMover" and "RigidBody".
void RegisterPhysicsComponents();

}  // namespace platform
