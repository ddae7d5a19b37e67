#pragma once

#include "platform/scene/Component.h"

namespace CpiTemplate::Game::Scripts::Behaviours {

// A wheel of a wheeled skin: spins about its own x axis while allowed.
class WheelBehaviour : public platform::Component {
public:
    // Degrees per physics step (scene data).
    float _rotationSpeed = 0;
    // Set by the skin's wheel switch.
    bool CanRotate = false;

    void OnPhysicsStep() override;
    std::string TypeName() const override { return "WheelBehaviour"; }
};

// Keeps its object turned toward the main camera.
class BillboardBehaviour : public platform::Component {
public:
    void OnFrame() override;
    std::string TypeName() const override { return "BillboardBehaviour"; }
};

}  // namespace CpiTemplate::Game::Scripts::Behaviours
