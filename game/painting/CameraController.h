#pragma once

#include <functional>

#include "game/painting/BodyPartType.h"
#include "kit/runtime/SerializableDictionary.h"
#include "kit/runtime/SingletonBehaviour.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/routines/Routine.h"

namespace platform {
class Camera;
class CameraBrain;
class VirtualCamera;
}  // namespace platform

namespace CpiTemplate::Game::Scripts::Behaviours {
enum class GamePhaseType;
class CharacterBehaviour;
}  // namespace CpiTemplate::Game::Scripts::Behaviours

namespace Game::Scripts::Controllers {

// Body part to virtual camera: None is the overview of the whole board, the others close-ups.
class PaintableCameras
    : public ZephyrUtils::SerializableDictionary::SerializableDictionary<
          CpiTemplate::Game::Scripts::Behaviours::BodyPartType, platform::Ref<platform::VirtualCamera>> {};

// Switches the virtual cameras per game phase and per painted body part, and runs a callback once
// the brain has finished blending to the new camera (checked on physics steps).
class CameraController : public ZephyrUtils::SingletonBehaviour<CameraController> {
public:
    using BodyPartType = CpiTemplate::Game::Scripts::Behaviours::BodyPartType;

    // Enables the camera of `bodyPartType` (None: the overview) and no other board camera; the
    // callback (may be empty) replaces any pending one and runs once the blend has ended.
    void ChangePaintingCamera(BodyPartType bodyPartType, std::function<void()> blendEndedCallback);
    platform::VirtualCamera* ClimbCamera() const { return _climbCamera.Get(); }
    // The climb camera follows `runner`'s climbs from now on (the player's runner).
    void FollowClimbsOf(CpiTemplate::Game::Scripts::Behaviours::CharacterBehaviour& runner);

    // The pending after-blend callback; ChangePaintingCamera replaces it.
    std::function<void()> OnBlendEnded;

    // Scene data.
    platform::Ref<platform::CameraBrain> _cameraBrain;
    PaintableCameras _paintableCameras;
    platform::Ref<platform::VirtualCamera> _playerRunCam;
    platform::Ref<platform::VirtualCamera> _playerPreparingToRunCamera;
    platform::Ref<platform::VirtualCamera> _climbCamera;

    std::string TypeName() const override { return "CameraController"; }
    void OnCreate() override;

protected:
    void OnAwake() override {}

private:
    void OnGamePhaseChanged(CpiTemplate::Game::Scripts::Behaviours::GamePhaseType phase);
    platform::Routine BlendCheck();

    platform::Ref<platform::Camera> _mainCamera;
    platform::RoutineHandle _blendCheckRoutine;
    platform::ScopedConnection _phaseConnection;
    platform::ScopedConnection _climbConnection;
};

}  // namespace Game::Scripts::Controllers
