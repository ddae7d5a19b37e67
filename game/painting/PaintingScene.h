#pragma once

#include <map>
#include <vector>

#include "game/painting/BodyPartType.h"
#include "game/painting/SkinPartData.h"
#include "platform/core/Object.h"
#include "platform/core/Result.h"
#include "platform/math/Math.h"
#include "platform/paint/Brush.h"

namespace platform {
class GameObject;
class ScreenPainter;
class VirtualCamera;
}  // namespace platform

namespace CpiTemplate::Game::Scripts::Behaviours {
class PaintableElement;
class PaintableTriggerBehaviour;
class PlayerBehaviour;
}  // namespace CpiTemplate::Game::Scripts::Behaviours

namespace Game::Scripts::Controllers {
class PaintingController;
class CameraController;
class SkinController;
}  // namespace Game::Scripts::Controllers

namespace game {

struct PaintingSceneOptions {
    // The object carrying the main Camera (and its CameraBrain); one is made when none is given.
    platform::GameObject* mainCamera = nullptr;
    // The player's runner (followed by the preparing, run and climb cameras); may be set later
    // through the painting controller's scene data.
    CpiTemplate::Game::Scripts::Behaviours::PlayerBehaviour* player = nullptr;
    std::vector<Game::Scripts::Data::SkinPartDataPtr> catalogue;
    // Player level from which each canvas is usable; missing parts: level 1.
    std::map<CpiTemplate::Game::Scripts::Behaviours::BodyPartType, int> unlockLevels;
    // Centre of the board of canvases, away from every track.
    platform::Vector3 boardPosition{0, 40, -60};
    // Paint surface size in pixels (the silhouettes' size).
    int canvasPixels = 256;
    // Ink blue, like the ink bar, so fresh paint stands out from the dark silhouette under it.
    platform::Brush brush{18.0f, {38, 120, 235, 255}};
    // The run camera sits here relative to the runner (in its frame) and looks at its chest.
    platform::Vector3 runCameraOffset{0, 5, -8};
    float runCameraLookHeight = 1.5f;
    float blendTime = 0.8f;
    // The padlock drawn on locked canvases; none: a plain gold square.
    std::shared_ptr<platform::Texture2D> lockIcon;
};

// What BuildPaintingScene made.
struct PaintingScene {
    platform::Ref<platform::GameObject> root;
    platform::Ref<Game::Scripts::Controllers::PaintingController> controller;
    platform::Ref<Game::Scripts::Controllers::CameraController> cameras;
    platform::Ref<Game::Scripts::Controllers::SkinController> skins;
    platform::Ref<platform::ScreenPainter> painter;
    platform::Ref<CpiTemplate::Game::Scripts::Behaviours::PaintableTriggerBehaviour> trigger;
    std::vector<platform::Ref<CpiTemplate::Game::Scripts::Behaviours::PaintableElement>> canvases;
    platform::Ref<platform::VirtualCamera> overviewCamera;
};

// Builds the painting side of the main scene: the skin catalogue, the board with one canvas per
// body part, the board, close-up, preparing, run and climb cameras on the main camera's
// CameraController, the screen painter, the touch selection and the painting controller. The
// objects survive scene loads. The painting controller sets itself up once the game is ready.
PaintingScene BuildPaintingScene(const PaintingSceneOptions& options);

// One canvas under `parent` at `localPosition`: selection collider on layer "Paintable", paint
// surface (with its QuadCollider on layer "Canvas", off until selected), silhouette, background,
// outline and the lock plate.
CpiTemplate::Game::Scripts::Behaviours::PaintableElement& BuildCanvas(
    platform::GameObject& parent, CpiTemplate::Game::Scripts::Behaviours::BodyPartType part, int unlockLevel,
    platform::Vector3 localPosition, int canvasPixels = 256,
    const std::shared_ptr<platform::Texture2D>& lockIcon = nullptr);

// The authored unlock levels: Head and RightHand at level 1, LeftHand 2, RightLeg 3, LeftLeg 4.
std::map<CpiTemplate::Game::Scripts::Behaviours::BodyPartType, int> DefaultCanvasUnlockLevels();
// Unlock levels from the tuning file's "canvasUnlockLevels" (body part names); an unknown name
// or a level below 1 fails, naming `file`.
platform::Result<std::map<CpiTemplate::Game::Scripts::Behaviours::BodyPartType, int>> CanvasUnlockLevelsFrom(
    const std::map<std::string, int>& byName, const std::string& file);

// Where each canvas sits on the board, relative to its centre.
platform::Vector3 CanvasBoardPosition(CpiTemplate::Game::Scripts::Behaviours::BodyPartType part);

}  // namespace game
