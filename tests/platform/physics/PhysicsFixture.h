/*
 * Gives the physics tests an engine, ready-made objects and a recorder of trigger entries. The
 * helpers put an object on its layer and in its pose before adding the collider or mover, then
 * hand back that component for further changes. Simulated time moves only when a test steps or
 * runs the engine.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/Physics.h"
#include "platform/physics/QuadCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Layers.h"

namespace platform::testing {

// A fresh engine per test, on the manual clock.
class PhysicsTest : public ::testing::Test {
protected:
    Engine engine;

    // Size is the full edge length: size z = 1 at z = 5 puts the near face at 4.5.
    static BoxCollider& Box(const std::string& name, Vector3 position, Vector3 size, const char* layer = "Default",
                            Vector3 euler = Vector3::zero()) {
        GameObject& go = GameObject::Create(name);
        go.SetLayer(Layers::NameToLayer(layer));
        go.transform().SetPosition(position);
        go.transform().SetEulerAngles(euler);
        auto& box = go.AddComponent<BoxCollider>();
        box.SetSize(size);
        return box;
    }

    // An upright mover whose capsule spans [y, y + height] above its object's position.
    static CharacterMover& Mover(Vector3 position, float radius = 0.5f, float height = 2.0f) {
        GameObject& go = GameObject::Create("Runner");
        go.SetLayer(Layers::NameToLayer("Character"));
        go.transform().SetPosition(position);
        auto& mover = go.AddComponent<CharacterMover>();
        mover.SetRadius(radius);
        mover.SetHeight(height);
        mover.SetCenter({0, height / 2, 0});
        return mover;
    }

    // One frame of 0.02 s, so 50 calls make one second at normal time scale.
    void Step() { engine.RunFrame(0.02f); }
};

// Counts OnVolumeEntered and remembers the other side.
class VolumeProbe : public Component {
public:
    int entered = 0;
    // Null until the first entry, then the latest collider only; earlier ones are overwritten.
    Collider* last = nullptr;
    void OnVolumeEntered(Collider& other) override {
        ++entered;
        last = &other;
    }
};

}  // namespace platform::testing
