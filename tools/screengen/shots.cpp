// Offscreen pictures of the game screens over a small stand-in track: the painting HUD, the
// countdown, the race with its bar and the game-over screen with the league table.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "game/data/PlayerData.h"
#include "game/loop/GameContentTypes.h"
#include "game/loop/GameOverPanelParams.h"
#include "game/loop/InGameController.h"
#include "game/loop/VyxLevelBehaviour.h"
#include "game/painting/PaintingController.h"
#include "game/screens/GameOverPanel.h"
#include "game/screens/InGamePanel.h"
#include "game/screens/PaintingElement.h"
#include "game/screens/ScreenBuilder.h"
#include "game/screens/ScreensTuning.h"
#include "game/screens/TutorialController.h"
#include "kit/navigation/PanelManager.h"
#include "kit/stats/PlayerStats.h"
#include "platform/core/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screenshots.h"
#include "platform/render/Window.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/screen/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

using namespace platform;
using CpiTemplate::Game::Scripts::Behaviours::BodyPartType;
using CpiTemplate::Game::Scripts::Behaviours::GamePhaseType;
using CpiTemplate::Game::Scripts::Behaviours::MiniGameType;
using CpiTemplate::Game::Scripts::Behaviours::VyxLevelBehaviour;

namespace {

// The scene object and its material share the name, and each call makes a material of its own, so
// no two boxes share a colour object.
void Box(const std::string& name, Vector3 pos, Vector3 scale, Color color, PrimitiveType mesh = PrimitiveType::Box) {
    GameObject& go = GameObject::Create(name);
    go.transform().SetPosition(pos);
    go.transform().SetLocalScale(scale);
    go.AddComponent<MeshRenderer>(mesh, std::make_shared<Material>(color, name));
}

void Track() {
    RenderSettings::SetSkyGradient(Color{0.35f, 0.6f, 0.92f, 1}, Color{0.8f, 0.9f, 1.0f, 1});
    RenderSettings::SetAmbientLight(Color{0.42f, 0.44f, 0.5f, 1});
    GameObject& light = GameObject::Create("Light");
    light.AddComponent<Light>(Color{1, 0.96f, 0.88f, 1}, 1.1f);
    light.transform().SetRotation(Quaternion::Euler(50, -30, 0));
    Box("Ground", {0, -0.5f, 30}, {8, 1, 80}, Color{0.45f, 0.75f, 0.4f, 1});
    Box("Water", {0, -0.3f, 18}, {8, 0.4f, 6}, Color{0.2f, 0.55f, 0.9f, 1});
    // At 4.2 from the middle and 0.4 wide, the walls have their inner faces at 4 on both sides,
    // the edges of the 8 wide ground.
    Box("WallL", {-4.2f, 0.5f, 30}, {0.4f, 1.5f, 80}, Color{0.9f, 0.85f, 0.7f, 1});
    Box("WallR", {4.2f, 0.5f, 30}, {0.4f, 1.5f, 80}, Color{0.9f, 0.85f, 0.7f, 1});
    Box("Bricks", {0, 1, 34}, {8, 2, 0.6f}, Color{0.75f, 0.35f, 0.25f, 1});
    const Color runners[] = {
        {0.23f, 0.51f, 0.96f, 1}, {0.94f, 0.27f, 0.27f, 1}, {0.96f, 0.62f, 0.04f, 1}, {0.06f, 0.73f, 0.5f, 1}};
    // Puts the four runners in separate lanes, each a little further ahead: x is -2.4, -0.8, 0.8
    // and 2.4, z is 6, 6.8, 7.6 and 8.4.
    for (int i = 0; i < 4; ++i)
        Box("Runner" + std::to_string(i), {-2.4f + 1.6f * i, 1, 6.0f + (i == 0 ? 0 : 0.8f * i)}, {0.8f, 1, 0.8f},
            runners[i], PrimitiveType::Capsule);
    GameObject& camera = GameObject::Create("Main Camera");
    camera.SetTag("MainCamera");
    camera.AddComponent<Camera>().fieldOfView = 60;
    camera.transform().SetPosition({0, 5.5f, -2});
    camera.transform().LookAt(Vector3{0, 1.5f, 10});
}

}  // namespace

// NOLINTNEXTLINE(bugprone-exception-escape): a fault past start-up is a bug; std::terminate shows it
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: screens-shots <output folder>\n";
        return 2;
    }
    const std::string out = argv[1];
    std::filesystem::create_directories(out);
    // Preferences go to a scratch folder that is emptied before use, so neither a player's saved
    // progress nor the rest of an aborted run can change the pictures.
    const std::string data = (std::filesystem::temp_directory_path() / "inkstride-screens-shots").string();
    std::filesystem::remove_all(data);
    Prefs::Open(data);

    Engine engine;
    Window window({RenderMode::Offscreen, 540, 960, "Inkstride screens", false});
    if (!window.IsOpen()) {
        std::cerr << "screens-shots: no offscreen surface: " << window.Error() << "\n";
        return 1;
    }
    Renderer renderer(&window);
    UiDrawList ui;
    // The provider refills the one list and hands out its address, so ui must stay alive for as
    // long as frames are drawn.
    renderer.SetUiProvider([&] {
        UiSystem::BuildDrawList(ui);
        return &ui;
    });
    Screenshots::Enable(out);
    // The default stats are registered before the level and the currency are set through
    // PlayerData.
    Plugins::KorStats::PlayerStats::Initialize(Game::Scripts::Models::PlayerData::CreateDefaultStats());
    auto& player = Game::Scripts::Models::PlayerData::Instance();
    player.SetPlayerLevel(3);
    player.SetCurrencyAmount(260);

    Track();
    auto& nav = GameObject::Create("Navigation");
    auto& panels = nav.AddComponent<ZephyrNavigation::PanelManager>();
    auto& canvas = GameObject::Create("PanelCanvas");
    canvas.AddComponent<Canvas>().SetSortingOrder(10);
    RectTransform::Of(canvas);
    auto tuning = Game::Scripts::UI::LoadScreensTuning(Game::Scripts::UI::DefaultScreensTuningPath());
    // Folds a tuning that failed to load and a failed build into one result; the tuning is
    // dereferenced only when it loaded.
    auto built = tuning.Ok() ? game::BuildScreens(canvas.transform(), panels, *tuning, 3) : platform::FailureOf(tuning);
    if (!built.Ok()) {
        std::cerr << "screens-shots: " << built.Error() << "\n";
        return 1;
    }
    // Refers into built, which therefore has to live until the last picture is taken.
    game::Screens& screens = *built;
    // This program creates no painting controller, so the question whether ink is being used gets
    // a fixed answer.
    screens.paintingElement.Get()->IsInkUsedSource = [] { return true; };

    auto& level = GameObject::Create("Level").AddComponent<VyxLevelBehaviour>();
    level.MiniGameTypes = {MiniGameType::Swim, MiniGameType::Climb, MiniGameType::Hit};
    auto& inGame = GameObject::Create("InGameController").AddComponent<Game::Scripts::Controllers::InGameController>();
    // The tutorials and the level are handed over before the first phase change below, so the
    // controller has both when the phases start to move.
    inGame._tutorials = screens.tutorialController;
    inGame.SetCurrentLevel(&level);
    // Time is simulated in fixed steps of 1/60 s, so the waits below count game time and do not
    // depend on how fast the machine draws.
    auto run = [&](float seconds) { engine.RunFor(seconds, 1 / 60.0f); };
    auto shot = [&](const std::string& name) {
        // Runs one more frame so that a change made just before the call has been through an
        // update. A picture that fails is reported and the later ones are still tried.
        run(1 / 60.0f);
        if (!Screenshots::Take(name)) std::cerr << "screens-shots: " << name << " failed\n";
    };

    panels.Open(Game::Scripts::GameContentTypes::InGamePanel);
    level.CompleteCurrentGamePhase();  // Painting
    run(0.2f);
    screens.tutorialController->Play(Game::Scripts::TutorialType::Tap, {}, "Choose and draw", 1);
    run(0.3f);
    shot("hud-painting-start");
    screens.tutorialController->StopActive();
    // The painting events are raised by hand, in the order a real canvas would cause: a body part
    // is chosen, its bar fills, then None ends the canvas.
    Game::Scripts::Controllers::PaintingController::OnCurrentPaintingBodyPartChanged.Raise(BodyPartType::Head);
    screens.paintingElement.Get()->Fill(0.65f);
    run(0.4f);
    shot("hud-painting-canvas");
    Game::Scripts::Controllers::PaintingController::OnCurrentPaintingBodyPartChanged.Raise(BodyPartType::None);
    run(0.2f);
    shot("hud-painting-run");

    // Two completions with no frame between them pass straight through PreparingToRun, which gets
    // no picture of its own.
    level.CompleteCurrentGamePhase();  // PreparingToRun
    level.CompleteCurrentGamePhase();  // CountDown
    // Stops partway through the countdown; together with the 2.0 s after the picture about 3.2 s
    // pass, which takes the game into the race.
    run(1.2f);
    shot("countdown");
    run(2.0f);  // "GO!": the race starts with the swerve hint
    shot("race-swerve-hint");
    // Takes the hint away, so that the next picture shows the race without it.
    screens.tutorialController->StopActive();
    run(0.8f);
    screens.inGamePanel->FillRunnerProgressbar(0.45f);
    run(0.5f);
    shot("race");

    level.CompleteCurrentGamePhase();  // Finished
    // A won game with 150 as its amount; the callback is empty because no further level follows
    // here.
    auto params = std::make_shared<Game::Scripts::GameOverPanelParams>(true, 150, [] {});
    panels.ChangePanel(params);
    run(1.1f);
    shot("gameover-leaderboard");
    run(1.5f);
    shot("gameover-ready");
    // Raises the click directly, without pointer input. If there is no claim button the step is
    // skipped and the last picture is still taken.
    if (auto* claim = screens.gameOverPanel.Get()->ClaimButton()) claim->onClick.Raise();
    run(1.3f);
    shot("gameover-coins");
    Screenshots::Disable();
    // Scene objects go while the preferences are still open, and the preferences are closed before
    // their folder is deleted.
    engine.scene().DestroyAll();
    Prefs::Close();
    std::filesystem::remove_all(data);
    return 0;
}
