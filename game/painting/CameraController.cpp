/*
 * Switches virtual cameras from three sides: the level's phase event drives the overview, run and
 * preparing cameras, a runner's climb event drives the climb camera, and ChangePaintingCamera
 * picks a board camera. Only the last waits for the blend, through a routine that shares
 * OnBlendEnded with it.
 */
#include "game/painting/CameraController.h"

#include "game/characters/CharacterBehaviour.h"
#include "game/core/GamePhaseType.h"
#include "game/loop/VyxLevelBehaviour.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraBrain.h"
#include "platform/render/VirtualCamera.h"
#include "platform/scene/GameObject.h"

namespace Game::Scripts::Controllers {

using CpiTemplate::Game::Scripts::Behaviours::GamePhaseType;
using CpiTemplate::Game::Scripts::Behaviours::VyxLevelBehaviour;

void CameraController::OnCreate() {
    SingletonBehaviour<CameraController>::OnCreate();
    _mainCamera = gameObject().GetComponent<platform::Camera>();
    if (!_cameraBrain) _cameraBrain = gameObject().GetComponent<platform::CameraBrain>();
    _phaseConnection =
        VyxLevelBehaviour::OnGamePhaseChanged.Subscribe([this](GamePhaseType p) { OnGamePhaseChanged(p); });
}

void CameraController::FollowClimbsOf(CpiTemplate::Game::Scripts::Behaviours::CharacterBehaviour& runner) {
    _climbConnection = runner.ClimbToggled.Subscribe([this](bool on) {
        if (auto* climb = _climbCamera.Get()) climb->SetEnabled(on);
    });
}

// In Finished all three of these cameras are off. The close-ups are not touched here;
// ChangePaintingCamera switches them.
void CameraController::OnGamePhaseChanged(GamePhaseType phase) {
    // A board without an overview camera is an authoring error: the lookup throws.
    if (auto* overview = _paintableCameras.At(BodyPartType::None).Get())
        overview->SetEnabled(phase == GamePhaseType::Painting);
    if (auto* run = _playerRunCam.Get())
        run->SetEnabled(phase == GamePhaseType::CountDown || phase == GamePhaseType::Running);
    if (auto* preparing = _playerPreparingToRunCamera.Get())
        preparing->SetEnabled(phase == GamePhaseType::PreparingToRun);
}

void CameraController::ChangePaintingCamera(BodyPartType bodyPartType, std::function<void()> blendEndedCallback) {
    OnBlendEnded = std::move(blendEndedCallback);
    for (auto& [part, camera] : _paintableCameras)
        if (auto* cam = camera.Get()) cam->SetEnabled(part == bodyPartType);
    // At most one check runs at a time. An older one left running could fire the new callback
    // before the new check has waited its first step.
    if (_blendCheckRoutine.IsRunning()) StopRoutine(_blendCheckRoutine);
    _blendCheckRoutine = StartRoutine(BlendCheck());
}

platform::Routine CameraController::BlendCheck() {
    // The first look comes one physics step after the switch, so the brain has a chance to notice
    // the newly enabled camera. Without a brain the callback runs right after this step.
    co_yield platform::PhysicsStep{};
    while (true) {
        platform::CameraBrain* brain = _cameraBrain.Get();
        // A brain that has not yet picked up the newly enabled camera is as good as blending.
        const bool blending = brain && (brain->IsBlending() ||
                                        brain->ActiveVirtualCamera() != platform::VirtualCamera::HighestPriority());
        if (!blending) {
            // The member is emptied before the call because the callback may itself call
            // ChangePaintingCamera; clearing it afterwards would wipe the callback just set there.
            std::function<void()> callback = std::move(OnBlendEnded);
            OnBlendEnded = nullptr;
            if (callback) callback();
            co_return;
        }
        co_yield platform::PhysicsStep{};
    }
}

}  // namespace Game::Scripts::Controllers
