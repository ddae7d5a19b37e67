/*
 * Spins wheels by a fixed angle per physics step, not scaled by time, and re-aims billboards at
 * the main camera each frame, skipping frames without one.
 */
#include "game/characters/WheelBehaviour.h"

#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"

namespace CpiTemplate::Game::Scripts::Behaviours {

void WheelBehaviour::OnPhysicsStep() {
    if (CanRotate) transform().Rotate({_rotationSpeed, 0, 0});
}

void BillboardBehaviour::OnFrame() {
    platform::Camera* camera = platform::Camera::main();
    if (!camera) return;
    transform().LookAt(camera->transform().Position(), platform::Vector3::down());
}

}  // namespace CpiTemplate::Game::Scripts::Behaviours
