/*
 * Turns a set of options into live game objects under one root: catalogue, board and canvases,
 * camera rig, painter and touch trigger, then the painting controller, which comes last because it
 * takes references to earlier ones. Canvases, the camera controller and the painting controller
 * are filled in while their object is inactive and switched on afterwards. Two layers split the
 * pointer hits: canvas roots on "Paintable" are for selection, painting quads on "Canvas" are for
 * the brush. CanvasBoardPosition serves both the canvases and their close-up cameras, which keeps
 * the two lined up.
 */
#include "game/painting/PaintingScene.h"

#include "game/characters/PlayerBehaviour.h"
#include "game/painting/CameraController.h"
#include "game/painting/PaintableElement.h"
#include "game/painting/PaintableTriggerBehaviour.h"
#include "game/painting/PaintingController.h"
#include "game/painting/SkinController.h"
#include "platform/paint/PaintableTexture.h"
#include "platform/paint/ScreenPainter.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/QuadCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraBrain.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TextLabel3D.h"
#include "platform/render/VirtualCamera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Layers.h"

namespace game {

using namespace CpiTemplate::Game::Scripts::Behaviours;
using Game::Scripts::Controllers::CameraController;
using Game::Scripts::Controllers::PaintingController;
using Game::Scripts::Controllers::SkinController;
using platform::Color;
using platform::GameObject;
using platform::MeshRenderer;
using platform::PrimitiveType;
using platform::Vector3;

namespace {

// Edge length in world units, tied to the spacing in CanvasBoardPosition: the legs are 2.5 apart,
// and with the outline each canvas is 2.16 wide, which leaves a gap of 0.34.
constexpr float CanvasSize = 2.0f;
// Far enough that the zoomed canvas leaves room for the ink bar, the map and a hint above it.
constexpr float CloseUpDistance = 4.6f;
constexpr float OverviewDistance = 13.0f;

// The quad gets its size from the object's scale, which children inherit: under a 2 by 2 plate, a
// child plate of 0.4 is 0.8 wide.
MeshRenderer& Plate(GameObject& parent, const std::string& name, Vector3 localPosition, platform::Vector2 size,
                    Color color, bool transparent) {
    auto& go = GameObject::Create(name, &parent.transform());
    go.transform().SetLocalPosition(localPosition);
    go.transform().SetLocalScale({size.x, size.y, 1});
    auto& r = go.AddComponent<MeshRenderer>(PrimitiveType::Quad);
    r.material().color = color;
    r.material().unlit = true;
    r.material().transparent = transparent;
    return r;
}

platform::VirtualCamera& MakeVirtualCamera(GameObject& parent, const std::string& name, int priority, Vector3 position,
                                           bool enabled) {
    auto& go = GameObject::Create(name, &parent.transform());
    go.transform().SetPosition(position);
    auto& cam = go.AddComponent<platform::VirtualCamera>(priority);
    cam.SetEnabled(enabled);
    return cam;
}

}  // namespace

std::map<BodyPartType, int> DefaultCanvasUnlockLevels() {
    return {{BodyPartType::Head, 1},
            {BodyPartType::RightHand, 1},
            {BodyPartType::LeftHand, 2},
            {BodyPartType::RightLeg, 3},
            {BodyPartType::LeftLeg, 4}};
}

platform::Result<std::map<BodyPartType, int>> CanvasUnlockLevelsFrom(const std::map<std::string, int>& byName,
                                                                     const std::string& file) {
    using platform::Failure;
    // Starting from the defaults lets a file name just the canvases it changes: LeftLeg = 2 alone
    // gives Head 1, RightHand 1, LeftHand 2, RightLeg 3, LeftLeg 2.
    std::map<BodyPartType, int> out = DefaultCanvasUnlockLevels();
    for (const auto& [name, level] : byName) {
        auto part = ParseBodyPartType(name);
        // None is refused as well, since it is the key of the overview camera and has no canvas.
        if (!part || *part == BodyPartType::None)
            return Failure::At(file, "canvasUnlockLevels." + name, "is not a body part");
        if (level < 1) return Failure::At(file, "canvasUnlockLevels." + name, "must be 1 or more");
        out[*part] = level;
    }
    return out;
}

Vector3 CanvasBoardPosition(BodyPartType part) {
    switch (part) {
        case BodyPartType::Head:
            return {0, 2.6f, 0};
        case BodyPartType::LeftHand:
            return {-2.5f, 0.2f, 0};
        case BodyPartType::RightHand:
            return {2.5f, 0.2f, 0};
        case BodyPartType::LeftLeg:
            return {-1.25f, -2.4f, 0};
        case BodyPartType::RightLeg:
            return {1.25f, -2.4f, 0};
        case BodyPartType::None:
            break;
    }
    return {};
}

PaintableElement& BuildCanvas(GameObject& parent, BodyPartType part, int unlockLevel, Vector3 localPosition,
                              int canvasPixels, const std::shared_ptr<platform::Texture2D>& lockIcon) {
    auto& go = GameObject::Create("Canvas_" + std::string(BodyPartName(part)), &parent.transform());
    // Kept inactive until the last field is set, so PaintableElement does not come alive with
    // empty references.
    go.SetActive(false);
    go.SetLayer(platform::Layers::NameToLayer("Paintable"));
    go.transform().SetLocalPosition(localPosition);
    // The box spans z 0.05 to 0.15, behind the rearmost plate at 0.04, so seen from the front it
    // does not cover the painting surface at 0.01.
    auto& select = go.AddComponent<platform::BoxCollider>();
    select.SetSize({CanvasSize, CanvasSize, 0.1f});
    select.SetCenter({0, 0, 0.1f});

    // Quads face -Z, the board's viewers stand there; nearer the viewer means smaller z.
    auto& outline = Plate(go, "Outline", {0, 0, 0.04f}, {CanvasSize + 0.16f, CanvasSize + 0.16f},
                          Color(0.16f, 0.17f, 0.24f, 1), true);
    auto& background =
        Plate(go, "Background", {0, 0, 0.03f}, {CanvasSize, CanvasSize}, Color(0.98f, 0.97f, 0.93f, 1), true);
    auto& silhouette =
        Plate(go, "Silhouette", {0, 0, 0.02f}, {CanvasSize, CanvasSize}, Color(0.72f, 0.76f, 0.86f, 1), true);
    auto& painting = Plate(go, "Painting", {0, 0, 0.01f}, {CanvasSize, CanvasSize}, Color::white(), true);
    auto& texture = painting.gameObject().AddComponent<platform::PaintableTexture>(canvasPixels, canvasPixels);
    painting.material().mainTexture = texture.texture();
    // The painter's mask holds this layer alone, so strokes ignore the selection box on the root.
    painting.gameObject().SetLayer(platform::Layers::NameToLayer("Canvas"));
    auto& surface = painting.gameObject().AddComponent<platform::QuadCollider>();
    surface.SetEnabled(false);

    // Nearest of the full-size plates, so it covers the painting and the silhouette when shown.
    auto& lockedBg =
        Plate(go, "LockedBg", {0, 0, 0.005f}, {CanvasSize, CanvasSize}, Color(0.35f, 0.37f, 0.45f, 1), true);
    // Offset and size are scaled by the parent plate: 0.4 becomes 0.8 units and 0.13 becomes 0.26.
    // White leaves the icon's own colours unchanged.
    auto& lockImage = Plate(lockedBg.gameObject(), "LockIcon", {0, 0.13f, -0.001f}, {0.4f, 0.4f},
                            lockIcon ? Color::white() : Color(0.95f, 0.8f, 0.3f, 1), true);
    lockImage.material().mainTexture = lockIcon;
    // Under the lock plate, so the text shows exactly while the canvas is locked.
    auto& textObject = GameObject::Create("LockedText", &lockedBg.transform());
    textObject.transform().SetLocalPosition({0, -0.2f, -0.002f});
    // Cancels the parent's scale of 2, so the label's 0.22 is not stretched. The offset above is
    // still scaled, which puts the text 0.4 below the centre.
    textObject.transform().SetLocalScale({1.0f / CanvasSize, 1.0f / CanvasSize, 1});
    auto& text = textObject.AddComponent<platform::TextLabel3D>("", 0.22f);
    text.faceCamera = false;

    auto& element = go.AddComponent<PaintableElement>();
    element._outlineMeshRenderer = outline;
    element._backgroundMeshRenderer = background;
    element._silouetteMeshRenderer = silhouette;
    element._paintingMeshRenderer = painting;
    element._paintingMeshCollider = surface;
    element._lockedBgImage = lockedBg.gameObject();
    element._lockedImage = lockImage;
    element._lockedText = text;
    element._bodyPartType = part;
    element._unlockLevel = unlockLevel;
    go.SetActive(true);
    return element;
}

PaintingScene BuildPaintingScene(const PaintingSceneOptions& options) {
    PaintingScene scene;
    auto& root = GameObject::Create("Painting");
    root.SetSurvivesSceneLoad(true);
    scene.root = root;

    auto& skinObject = GameObject::Create("SkinController", &root.transform());
    auto& skins = skinObject.AddComponent<SkinController>();
    skins._skinPartDatas = options.catalogue;
    scene.skins = skins;

    auto& board = GameObject::Create("Board", &root.transform());
    board.transform().SetPosition(options.boardPosition);
    for (BodyPartType part : BodyParts) {
        auto found = options.unlockLevels.find(part);
        const int level = found == options.unlockLevels.end() ? 1 : found->second;
        scene.canvases.emplace_back(
            &BuildCanvas(board, part, level, CanvasBoardPosition(part), options.canvasPixels, options.lockIcon));
    }

    // Cameras: the main camera carries the brain and the controller.
    GameObject* mainCamera = options.mainCamera;
    if (!mainCamera) {
        mainCamera = &GameObject::Create("Main Camera");
        mainCamera->SetTag("MainCamera");
        mainCamera->SetSurvivesSceneLoad(true);
    }
    // A camera object passed in keeps what it has and gains just the missing components; its tag
    // and scene-load setting are left alone.
    if (!mainCamera->GetComponent<platform::Camera>()) mainCamera->AddComponent<platform::Camera>();
    auto* brain = mainCamera->GetComponent<platform::CameraBrain>();
    if (!brain) brain = &mainCamera->AddComponent<platform::CameraBrain>();
    brain->defaultBlend.time = options.blendTime;
    // From the reveal (in front of the runner) to the race (behind it) a blend would swing the
    // camera through the runner's head: cut instead.
    brain->customBlends = {{"PlayerPreparingCamera", "PlayerRunCamera", {platform::BlendStyle::Cut, 0}}};

    auto& cameraRig = GameObject::Create("Cameras", &root.transform());
    // The controller is added and filled while the camera object is off, then the earlier state is
    // restored, so an object handed in inactive stays inactive.
    const bool wasActive = mainCamera->ActiveSelf();
    mainCamera->SetActive(false);
    auto& cameras = mainCamera->AddComponent<CameraController>();
    cameras._cameraBrain = brain;
    // The one virtual camera enabled here, so the first view is the whole board. The priorities
    // rank the cameras when several are enabled: run 15, board 20, preparing 25, close-ups 30,
    // climb 40.
    auto& overview =
        MakeVirtualCamera(cameraRig, "BoardCamera", 20, options.boardPosition + Vector3(0, 0, -OverviewDistance), true);
    cameras._paintableCameras[BodyPartType::None] = overview;
    scene.overviewCamera = overview;
    for (BodyPartType part : BodyParts) {
        // With the default board at (0, 40, -60), Head sits at (0, 42.6, -60) and its camera at
        // (0, 42.6, -64.6), straight in front.
        const Vector3 at = options.boardPosition + CanvasBoardPosition(part);
        cameras._paintableCameras[part] = MakeVirtualCamera(cameraRig, "CloseUp_" + std::string(BodyPartName(part)), 30,
                                                            at + Vector3(0, 0, -CloseUpDistance), false);
    }
    // Null without a player: the run, preparing and climb cameras then start with no target.
    platform::GameObject* follow = options.player ? &options.player->gameObject() : nullptr;
    // The brain's custom blend refers to this camera and to PlayerPreparingCamera by name;
    // renaming either one here alone loses the cut.
    auto& run = MakeVirtualCamera(cameraRig, "PlayerRunCamera", 15, {}, false);
    run.follow = follow;
    run.followOffset = options.runCameraOffset;
    run.offsetInTargetSpace = true;
    run.lookAt = follow;
    // By default the camera is 5 up and 8 behind and aims 1.5 up and 4 ahead, so the view drops
    // 3.5 over 12 units.
    run.lookAtOffset = {0, options.runCameraLookHeight, 4};
    cameras._playerRunCam = run;
    auto& preparing = MakeVirtualCamera(cameraRig, "PlayerPreparingCamera", 25, {}, false);
    preparing.follow = follow;
    // Faces the runner from a little above, the whole body and the labels beside it in view.
    preparing.followOffset = {0, 2.0f, 5.0f};
    // In the runner's own frame the offset of +5 stays in front of its face whichever way it is
    // turned.
    preparing.offsetInTargetSpace = true;
    preparing.lookAt = follow;
    preparing.lookAtOffset = {0, 1.05f, 0};
    cameras._playerPreparingToRunCamera = preparing;
    auto& climb = MakeVirtualCamera(cameraRig, "ClimbCamera", 40, {}, false);
    climb.follow = follow;
    climb.followOffset = {0, 1.5f, -9};
    climb.offsetInTargetSpace = true;
    climb.lookAt = follow;
    climb.lookAtOffset = {0, 3, 0};
    cameras._climbCamera = climb;
    // Climbs are connected for a player given now; one assigned to the painting controller later
    // is not connected here.
    if (options.player) cameras.FollowClimbsOf(*options.player);
    mainCamera->SetActive(wasActive);
    scene.cameras = cameras;

    auto& painterObject = GameObject::Create("ScreenPainter", &root.transform());
    auto& painter = painterObject.AddComponent<platform::ScreenPainter>();
    painter.brush = options.brush;
    painter.hitLayers = platform::LayerMask::GetMask({"Canvas"});
    painter.camera = mainCamera->GetComponent<platform::Camera>();
    scene.painter = painter;

    auto& triggerObject = GameObject::Create("PaintableTrigger", &root.transform());
    auto& trigger = triggerObject.AddComponent<PaintableTriggerBehaviour>();
    trigger._paintableLayerMask = platform::LayerMask::GetMask({"Paintable"});
    scene.trigger = trigger;

    auto& controllerObject = GameObject::Create("PaintingController", &root.transform());
    // The controller's scene data must be set before it is created, so the object is switched on
    // last.
    controllerObject.SetActive(false);
    auto& controller = controllerObject.AddComponent<PaintingController>();
    controller._cameraController = cameras;
    controller._playerBehaviour = options.player;
    controller._paintableTriggerBehaviour = trigger;
    controller._paintableElementParent = board;
    // Goes through the setter because that also connects the painter's events. The panel is not
    // set here and can follow through SetPaintingPanel.
    controller.SetPainter(&painter);
    controllerObject.SetActive(true);
    scene.controller = controller;
    return scene;
}

}  // namespace game
