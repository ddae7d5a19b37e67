/*
 * Assembles the running game's objects in code and returns a MainScene that refers to them. Build
 * goes from navigation and panels through runners, cameras, painting, screens, light, crossfade
 * and confetti to sound, and later stages read what earlier ones stored in the scene, so the order
 * matters. The options can leave out painting, screens, sound or the backend, and the matching
 * references then stay empty. The controllers are wired under an inactive parent and woken last.
 * BuildMainScene turns a failed content file into a failed Result, and BuildGame adds input and
 * optional autoplay once the scene stands.
 */
#include "game/scene/MainScene.h"
#include "game/screens/RevealLabelsElement.h"
#include "game/screens/ScreenAssets.h"

#include "game/autoplay/AutoplayDriver.h"
#include "game/characters/InputController.h"
#include "game/loop/SilentTutorialPlayer.h"
#include "game/painting/CharacterSkinBehaviour.h"
#include "game/painting/PaintedTextureBehaviour.h"
#include "game/painting/PaintingController.h"
#include "game/painting/PaintingScene.h"
#include "game/painting/SkinCatalogue.h"
#include "game/painting/SkinModels.h"
#include "game/screens/GameBackButton.h"
#include "game/screens/GameOverPanel.h"
#include "game/screens/InGamePanel.h"
#include "game/screens/ScreenBuilder.h"
#include "game/screens/ScreensTuning.h"
#include "game/screens/SettingsPopup.h"
#include "game/screens/TutorialController.h"
#include "kit/analytics/AnalyticsStartup.h"
#include "kit/analytics/ZepAnalyticsController.h"
#include "kit/backend/BackendServices.h"
#include "kit/navigation/CommonScreens.h"
#include "kit/navigation/CommonUiController.h"
#include "kit/navigation/ITrackingAuthorization.h"

#include "game/characters/BotBehaviour.h"
#include "game/characters/PlayerBehaviour.h"
#include "game/characters/RunnerBuilder.h"
#include "game/loop/ConfettiBehaviour.h"
#include "game/loop/CrossfadeBehaviour.h"
#include "game/loop/GameContentTypes.h"
#include "game/loop/GameController.h"
#include "game/loop/InGameController.h"
#include "game/scene/PlaceholderPanels.h"
#include "game/scene/TraceBindings.h"
#include "kit/backend/BackendStartup.h"
#include "kit/navigation/KorNavigation.h"
#include "kit/navigation/PanelManager.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraBrain.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticlePresets.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/VirtualCamera.h"
#include "platform/scene/Layers.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace game {

namespace {

using platform::GameObject;
using platform::Ref;
using platform::Vector2;
using platform::Vector3;
using namespace CpiTemplate::Game::Scripts::Behaviours;
using Game::Scripts::GameContentTypes;

GameObject& UiObject(const std::string& name, platform::Transform& parent) {
    GameObject& go = GameObject::Create(name, &parent);
    go.SetLayer(platform::Layers::NameToLayer("UI"));
    platform::RectTransform::Of(go);
    return go;
}

GameObject& Stretched(const std::string& name, platform::Transform& parent) {
    GameObject& go = UiObject(name, parent);
    platform::RectTransform::Of(go).Stretch();
    return go;
}

platform::Text& Label(GameObject& go, const std::string& text, int size, Vector2 anchoredPosition, Vector2 sizeDelta) {
    auto& rt = platform::RectTransform::Of(go);
    // With both anchors at the parent's centre, anchoredPosition is an offset from that centre and
    // sizeDelta is the actual size of the box, so the loading title at {0, 260} sits 260 units
    // above the middle.
    rt.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rt.SetAnchoredPosition(anchoredPosition);
    rt.SetSizeDelta(sizeDelta);
    auto& label = go.AddComponent<platform::Text>();
    label.SetText(text);
    label.SetFontSize(size);
    label.SetAlignment(platform::TextAnchor::MiddleCenter);
    // Keeps the text from taking touches meant for what lies beneath it.
    label.SetRaycastTarget(false);
    return label;
}

// Views start hidden; the panel manager shows one at a time.
template <typename View>
View& PanelObject(const std::string& contentType, platform::Transform& parent,
                  ZephyrNavigation::PanelManager& manager) {
    // The content type is used three times: as the object's name, as the view's ContentType and as
    // the key in Definitions. A second panel with the same type would take over the first one's
    // entry.
    GameObject& go = Stretched(contentType, parent);
    auto& view = go.AddComponent<View>();
    view.ContentType = contentType;
    go.SetActive(false);
    manager.Definitions()[contentType] = Ref<ZephyrNavigation::ContentBase>(&view);
    return view;
}

void BuildLoadingPanel(platform::Transform& canvas, ZephyrNavigation::PanelManager& manager) {
    auto& view = PanelObject<LoadingPanelView>(GameContentTypes::LoadingPanel, canvas, manager);
    GameObject& root = view.gameObject();
    auto& background = root.AddComponent<platform::Image>();
    background.SetColor(platform::Color{0.11f, 0.13f, 0.2f, 1});
    Label(UiObject("Title", root.transform()), "Inkstride", 120, {0, 260}, {900, 180}).SetBold(true);

    GameObject& bar = UiObject("ProgressBar", root.transform());
    auto& barRect = platform::RectTransform::Of(bar);
    barRect.SetAnchoredPosition({0, -120});
    barRect.SetSizeDelta({640, 36});
    bar.AddComponent<platform::Image>().SetColor(platform::Color{1, 1, 1, 0.2f});
    GameObject& fill = Stretched("Fill", bar.transform());
    auto& fillImage = fill.AddComponent<platform::Image>();
    fillImage.SetColor(platform::Color{0.23f, 0.51f, 0.96f, 1});
    // A filled image shows the FillAmount share of its width: 0.25 would cover 160 of the bar's
    // 640 units. It starts empty, and the view reaches it through _progressFill.
    fillImage.SetType(platform::Image::Type::Filled);
    fillImage.SetFillMethod(platform::Image::FillMethod::Horizontal);
    fillImage.SetFillAmount(0);
    view._progressFill = &fillImage;

    Label(UiObject("LoadingText", root.transform()), "Loading\xE2\x80\xA6", 56, {0, -220}, {900, 90});
}

// Gathers what the sounds listen to from the scene, so it must run after the player, painting,
// screens and settings popup are stored there; called earlier, it would bind empty references.
// Stages switched off by the options leave their sources empty as well. A sound table that fails
// to load ends the whole build.
GameSounds& BuildSounds(const MainScene& scene, platform::AudioDevice& device) {
    GameSoundSources sources;
    if (GameObject* player = scene.player.Get()) {
        sources.player = player->GetComponent<PlayerBehaviour>();
        sources.playerReveal = player->GetComponent<PaintedTextureBehaviour>();
    }
    sources.painting = scene.painting.controller;
    sources.painter = scene.painting.painter;
    sources.countdown = scene.screens.runnerElement;
    if (auto* gameOver = scene.screens.gameOverPanel.Get()) sources.coins = gameOver->_movingCoin;
    sources.settings = scene.settingsPopup;
    auto& sounds = GameObject::Create("Sounds").AddComponent<GameSounds>();
    sounds.Bind(device, LoadSoundTable(DefaultSoundTablePath()).ValueOrFailure(), sources);
    return sounds;
}

::Game::Scripts::TutorialPlayerRef HintPlayer(const MainSceneOptions& options, const Screens& screens) {
    // A hint player handed in through the options wins, then the one the screens brought along;
    // with neither, a silent one is created. The second case reads the screens, so BuildScreens
    // must have run before.
    if (options.tutorials) return options.tutorials;
    if (options.withScreens) return screens.tutorialController;
    return &GameObject::Create("Tutorials").AddComponent<::Game::Scripts::SilentTutorialPlayer>();
}

// Runs inside Catching: a content file that fails to load ends the build with its failure.
MainScene Build(const Tuning& tuning, const MainSceneOptions& options) {
    MainScene scene;
    // Runners pass through the water surface (their ground ray still sees it), each other and
    // loose bricks.
    ConfigureCharacterLayers();

    GameObject& traceObject = GameObject::Create("Trace");
    auto& trace = traceObject.AddComponent<TraceBindings>();

    if (options.withBackendController) scene.backend = &ZephyrGM::CreateBackendController();

    // The analytics router; it reports the first completed level once per installation.
    scene.analytics = &ZephyrAnalytics::CreateAnalyticsController().gameObject();

    // Navigation: the holder, its panel manager and the panel views under one canvas.
    GameObject& navigation = GameObject::Create("Navigation");
    auto& holder = navigation.AddComponent<ZephyrNavigation::KorNavigation>();
    GameObject& managerObject = GameObject::Create("PanelManager", &navigation.transform());
    auto& panels = managerObject.AddComponent<ZephyrNavigation::PanelManager>();
    holder.PanelManager = &panels;
    GameObject& panelCanvas = GameObject::Create("PanelCanvas", &navigation.transform());
    panelCanvas.SetLayer(platform::Layers::NameToLayer("UI"));
    // Sorting orders stack the canvases: panels at 10, popups at 60, overlays at 70 and the
    // crossfade at 1000, with higher ones drawn over lower ones. A new canvas needs a number that
    // fits this order.
    panelCanvas.AddComponent<platform::Canvas>().SetSortingOrder(10);
    platform::RectTransform::Of(panelCanvas);
    BuildLoadingPanel(panelCanvas.transform(), panels);
    scene.navigation = &navigation;
    // Popups and overlays over the panels and hints, with the dimming between them.
    ZephyrNavigation::CommonScreensSetup common;
    common.parent = &navigation.transform();
    common.navigation = &holder;
    common.popupSortingOrder = 60;
    common.overlaySortingOrder = 70;
    common.tracking = &ZephyrNavigation::ZepGmTrackingAuthorization();
    ZephyrNavigation::CommonScreens commonScreens = ZephyrNavigation::BuildCommonScreens(common);
    scene.panelManager = &panels;
    trace.Bind(&panels);

    // Runners: they live for the whole run; each level moves them to its spawn points.
    GameObject& player = BuildRunner(tuning.player, true).gameObject();
    scene.player = &player;
    // scene.bots keeps the order of tuning.bots, and the painting stage relies on that to pick
    // each bot's body colour by index. RunnerIndex starts at 1 for the first bot.
    for (size_t i = 0; i < tuning.bots.size(); ++i) {
        CharacterBehaviour& bot = BuildRunner(tuning.bots[i], false);
        bot.RunnerIndex = static_cast<int>(i) + 1;
        scene.bots.emplace_back(&bot.gameObject());
    }

    // Cameras: the main camera placed by the brain, and the race camera behind the player.
    GameObject& mainCamera = GameObject::Create("Main Camera");
    mainCamera.SetTag("MainCamera");
    auto& camera = mainCamera.AddComponent<platform::Camera>();
    camera.fieldOfView = tuning.cameraFieldOfView;
    platform::CameraBlendDefinition blend;
    blend.time = tuning.cameraBlendTime;
    mainCamera.AddComponent<platform::CameraBrain>(blend);
    scene.mainCamera = &mainCamera;
    GameObject& runCamera = GameObject::Create("RunCamera");
    auto& run = runCamera.AddComponent<platform::VirtualCamera>(10);
    // The same field of view as the main camera, so moving to this camera brings no zoom.
    run.fieldOfView = tuning.cameraFieldOfView;
    run.follow = &player;
    run.followOffset = tuning.cameraOffset;
    run.lookAt = &player;
    run.lookAtOffset = Vector3{0, tuning.cameraLookHeight, 0};
    scene.runCamera = &runCamera;

    // Painting: skin parts on every runner, the board of canvases, the painting and camera
    // controllers.
    if (options.withPainting) {
        // ValueOrFailure leaves Build when the load failed, and Catching in BuildMainScene turns
        // that into the returned failure, so the code below can use the value without a check.
        SkinCatalogue catalogue = LoadSkinCatalogue(DefaultSkinCataloguePath()).ValueOrFailure();
        // This call adds the player's PaintedTextureBehaviour, which the reveal labels and the
        // sounds look up later, so it has to come before both.
        AttachSkinParts(player, catalogue, true, tuning.player.bodyColor);
        for (size_t i = 0; i < scene.bots.size() && i < tuning.bots.size(); ++i)
            AttachSkinParts(*scene.bots[i], catalogue, false, tuning.bots[i].bodyColor);
        PaintingSceneOptions painting;
        painting.mainCamera = &mainCamera;
        painting.player = player.GetComponent<PlayerBehaviour>();
        painting.catalogue = catalogue.Parts();
        painting.unlockLevels = CanvasUnlockLevelsFrom(tuning.canvasUnlockLevels, tuning.file).ValueOrFailure();
        painting.runCameraOffset = tuning.cameraOffset;
        if (options.withScreens)
            painting.lockIcon = Game::Scripts::UI::ScreenAssets::Sprite("lock").ValueOrFailure()->texture;
        scene.painting = BuildPaintingScene(painting);
        // AttachSkinParts gave each bot its CharacterSkinBehaviour above, which is why the result
        // is used without a null check. The controller exists only once the painting scene is
        // built, so the link cannot be set while dressing the bots.
        for (auto& bot : scene.bots)
            bot->GetComponent<CharacterSkinBehaviour>()->_paintingController = scene.painting.controller;
    }

    // The HUD and the game-over screen; the painting HUD connects itself to the painting controller.
    if (options.withScreens) {
        auto screensTuning =
            Game::Scripts::UI::LoadScreensTuning(Game::Scripts::UI::DefaultScreensTuningPath()).ValueOrFailure();
        scene.screens =
            BuildScreens(panelCanvas.transform(), panels, screensTuning, tuning.countdownStart).ValueOrFailure();
        scene.screens.inGamePanel->ShowRaceProgressOf(*player.GetComponent<PlayerBehaviour>());
        // Painting may be switched off while the screens are on; the lookup then finds no
        // PaintedTextureBehaviour and the reveal labels watch nothing.
        if (auto* reveal = player.GetComponent<PaintedTextureBehaviour>())
            if (auto* labels = scene.screens.revealLabels.Get()) labels->Watch(*reveal);
    } else {
        // The plain views register under the same two content types, so the panel manager finds an
        // in-game and a game-over panel in either setup.
        PanelObject<PlainPanelView>(GameContentTypes::InGamePanel, panelCanvas.transform(), panels);
        PanelObject<PlainGameOverPanelView>(GameContentTypes::GameOverPanel, panelCanvas.transform(), panels);
    }

    // The player, the painting controller and the in-game controller share this one hint player.
    // It is chosen only after the screens stage, because it may be their tutorial controller.
    scene.tutorials = HintPlayer(options, scene.screens);
    player.GetComponent<PlayerBehaviour>()->_tutorials = scene.tutorials;
    if (auto* painting = scene.painting.controller.Get()) painting->_tutorials = scene.tutorials;

    // The settings card over the board, and the back button's answers while painting.
    if (options.withScreens) {
        scene.settingsPopup = &Game::Scripts::UI::BuildSettingsPopup(commonScreens.popupRoot->transform(),
                                                                     *commonScreens.popupManager.Get());
        auto& back = GameObject::Create("BackButton").AddComponent<Game::Scripts::UI::GameBackButton>();
        back._paintingElement = scene.screens.paintingElement;
        back._paintingController = scene.painting.controller;
        commonScreens.escapeButton->SetHandler(&back);
    }

    GameObject& light = GameObject::Create("Directional Light");
    light.AddComponent<platform::Light>(tuning.lightColor, tuning.lightIntensity);
    light.transform().SetRotation(
        platform::Quaternion::Euler(tuning.lightEuler.x, tuning.lightEuler.y, tuning.lightEuler.z));
    platform::RenderSettings::SetAmbientLight(tuning.ambientLight);
    scene.light = &light;

    // The crossfade covers everything; it hides itself at creation until the first transition.
    GameObject& fadeCanvas = GameObject::Create("CrossfadeCanvas");
    fadeCanvas.SetLayer(platform::Layers::NameToLayer("UI"));
    fadeCanvas.AddComponent<platform::Canvas>().SetSortingOrder(1000);
    platform::RectTransform::Of(fadeCanvas);
    GameObject& fade = Stretched("Crossfade", fadeCanvas.transform());
    fade.AddComponent<platform::Image>().SetColor(platform::Color{0.07f, 0.08f, 0.12f, 1});
    auto& crossfade = fade.AddComponent<Game::Scripts::Behaviours::Transitions::CrossfadeBehaviour>();
    crossfade.CrossfadeIn = tuning.crossfadeIn;
    crossfade.CrossfadeOut = tuning.crossfadeOut;
    scene.crossfade = &fade;

    // Confetti in front of the camera, so a win shows it wherever the race ended.
    GameObject& confettiObject = GameObject::Create("Confetti", &mainCamera.transform());
    // Local to the camera: 6 units ahead and 1.5 below the middle of the view, moving along with
    // it.
    confettiObject.transform().SetLocalPosition({0, -1.5f, 6});
    auto& confetti = confettiObject.AddComponent<Game::Scripts::Behaviours::ConfettiBehaviour>();
    // Counts on across batches, so burst names stay unique and later batches continue outwards. A
    // batch of 3 ends at index 2, and the next one begins with index 3, the other half of that
    // pair.
    int systemIndex = 0;
    for (const auto& batchTuning : tuning.confetti.batches) {
        Game::Scripts::Behaviours::ConfettiBehaviour::ConfettiBatch batch;
        batch.Delay = batchTuning.delay;
        for (int i = 0; i < batchTuning.count; ++i, ++systemIndex) {
            GameObject& burst = GameObject::Create("Burst" + std::to_string(systemIndex), &confettiObject.transform());
            const int pair = systemIndex / 2;  // bursts stand in pairs, one each side
            // Even indices stand on the left, odd ones on the right, and each further pair is 0.8
            // wider: indices 0 to 3 give x = -1, 1, -1.8 and 1.8.
            float x = (systemIndex % 2 ? 1.0f : -1.0f) * (1.0f + 0.8f * static_cast<float>(pair));
            burst.transform().SetLocalPosition({x, 0, 0});
            platform::ParticleSettings settings = platform::ParticlePresets::Confetti();
            // The bursts wait for ConfettiBehaviour, since each batch has its own delay; with
            // playOnAwake on they would go off as the scene is created.
            settings.playOnAwake = false;
            // Tilts each burst back towards the middle: at x = 1.8 the sideways part is -0.27
            // against 1 upwards.
            settings.direction = Vector3{-x * 0.15f, 1, 0};
            batch.Confettis.emplace_back(&burst.AddComponent<platform::ParticleSystem>(settings));
        }
        confetti._batches.push_back(std::move(batch));
    }
    confetti._delayAfterSequence = tuning.confetti.delayAfterSequence;
    scene.confetti = &confettiObject;
    scene.saveNotice = &Game::ZephyrTemplates::UI::BuildSaveFailureNotice();

    if (options.audio) scene.sounds = &BuildSounds(scene, *options.audio);

    // The controllers come alive last: GameController opens the loading panel at creation and
    // may start the first level load at once when the start-up gate is already open.
    GameObject& controllers = GameObject::Create("Controllers");
    // Objects created below an inactive parent do not wake yet, which leaves room to fill their
    // fields and subscribe the handlers. GameController can open a panel and raise events as soon
    // as it wakes, so the wiring must be complete by then.
    controllers.SetActive(false);
    GameObject& gameControllerObject = GameObject::Create("GameController", &controllers.transform());
    auto& gameController = gameControllerObject.AddComponent<Game::Scripts::Controllers::GameController>();
    gameController._playerBehaviour = player.GetComponent<PlayerBehaviour>();
    for (auto& bot : scene.bots) gameController._botBehaviours.emplace_back(bot->GetComponent<BotBehaviour>());
    // The handlers are free functions and the events die with the controller: nothing to disconnect.
    gameController.FirstLevelFinished.Subscribe(ZephyrAnalytics::ZepAnalyticsController::ReportFirstLevelCompleted);
    // The start and stop handlers go together with the backend controller created at the top of
    // Build; without it neither is subscribed.
    if (options.withBackendController) {
        // Level attempts are timed and reported by the backend's progress tracker.
        gameController.LevelAttemptStarted.Subscribe(ZephyrGM::StartLevelProgress);
        gameController.LevelAttemptEnded.Subscribe(ZephyrGM::StopLevelProgress);
    }
    GameObject& inGameObject = GameObject::Create("InGameController", &controllers.transform());
    auto& inGame = inGameObject.AddComponent<Game::Scripts::Controllers::InGameController>();
    inGame._levelList = tuning.levels;
    inGame._tutorials = scene.tutorials;
    scene.controllers = &controllers;
    // Wakes both controllers. Put new wiring above this line, not below it, because the first
    // level load may already start inside this call.
    controllers.SetActive(true);
    return scene;
}

}  // namespace

platform::Result<MainScene> BuildMainScene(const Tuning& tuning, const MainSceneOptions& options) {
    return platform::Catching([&] { return Build(tuning, options); });
}

// Options other than audio keep their defaults, and a null device gives a scene without sounds. A
// failed build returns at once, so the common UI controller, the input catcher and autoplay are
// set up only for a scene that was built to the end.
platform::Result<MainScene> BuildGame(const Tuning& tuning, bool autoplay, platform::AudioDevice* audio) {
    MainSceneOptions options;
    options.audio = audio;
    auto scene = BuildMainScene(tuning, options);
    if (!scene.Ok()) return scene;
    ZephyrNavigation::CommonUiController::Initialize(&ZephyrNavigation::ZepGmTrackingAuthorization());
    Game::Scripts::Helpers::CreateInputCatcher();
    if (autoplay) AddAutoplay();
    return scene;
}

}  // namespace game
