// Offscreen pictures of the painting side of a level: paintshots DIR [assets folder].
// Builds the painting scene with the real skin catalogue and a runner, lets the painting autoplay
// trace every canvas, and writes DIR/painting-board.png (the board with its silhouettes),
// DIR/painting-closeup.png (a canvas being painted) and DIR/preparing-revealed.png (the runner
// wearing the revealed parts).
#include <filesystem>
#include <iostream>

#include "game/autoplay/PaintingAutoplay.h"
#include "game/characters/PlayerBehaviour.h"
#include "game/characters/RunnerBuilder.h"
#include "game/config/Tuning.h"
#include "game/data/PlayerData.h"
#include "game/loop/InGameController.h"
#include "game/loop/VyxLevelBehaviour.h"
#include "game/painting/PaintedTextureBehaviour.h"
#include "game/painting/PaintingController.h"
#include "game/painting/PaintingScene.h"
#include "game/painting/SkinCatalogue.h"
#include "game/painting/SkinModels.h"
#include "kit/stats/PlayerStats.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/physics/BoxCollider.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screenshots.h"
#include "platform/render/Window.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Prefab.h"

using namespace CpiTemplate::Game::Scripts::Behaviours;

// NOLINTNEXTLINE(bugprone-exception-escape): a fault past start-up is a bug; std::terminate shows it
int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: paintshots DIR [assets folder]\n";
        return 2;
    }
    const std::string dir = argv[1];
    // Must come before anything is loaded, since the skin catalogue is read further down.
    if (argc > 2) platform::Resources::SetRoot(argv[2]);
    const std::string data = (std::filesystem::temp_directory_path() / "inkstride-paintshots").string();
    // Empties the scratch folder of whatever the last run left, so the saved state is the same at
    // every start.
    std::filesystem::remove_all(data);
    // A fixed seed makes the random choices repeat from run to run.
    platform::Random::Seed(5);

    platform::Engine engine;
    platform::Window window({platform::RenderMode::Offscreen, 540, 960, "paintshots", false});
    if (!window.IsOpen()) {
        std::cerr << "paintshots: no offscreen surface: " << window.Error() << "\n";
        return 1;
    }
    platform::Renderer renderer(&window);
    platform::Screenshots::Enable(dir);
    platform::Prefs::Open(data);
    Plugins::KorStats::PlayerStats::Initialize(Game::Scripts::Models::PlayerData::CreateDefaultStats());
    Game::Scripts::Models::PlayerData::Instance().SetPlayerLevel(4);

    auto loaded = game::LoadSkinCatalogue(game::DefaultSkinCataloguePath());
    if (!loaded.Ok()) {
        std::cerr << "paintshots: " << loaded.Error() << "\n";
        return 1;
    }
    // Refers into loaded, which stays alive until main returns.
    const game::SkinCatalogue& catalogue = *loaded;

    auto& light = platform::GameObject::Create("Light");
    light.transform().SetLocalEulerAngles({50, -30, 0});
    light.AddComponent<platform::Light>(platform::Color::white(), 1.0f);
    auto& ground = platform::GameObject::Create("Ground");
    ground.transform().SetPosition({0, -0.5f, 10});
    ground.transform().SetLocalScale({6, 1, 40});
    ground.AddComponent<platform::MeshRenderer>(platform::PrimitiveType::Box).material().color = {0.55f, 0.75f, 0.45f,
                                                                                                  1};

    game::RunnerTuning tuning;
    tuning.name = "Player";
    tuning.bodyColor = {0.95f, 0.55f, 0.25f, 1};
    // The comma joins both assignments into the loop body: every mini game gets the value 5 and
    // the bonus 0, so the runner starts without an advantage in any of them.
    for (MiniGameType t : AllMiniGameTypes) tuning.miniGameValues[t] = 5, tuning.bonusValues[t] = 0;
    tuning.rotationSpeed = 10;
    auto& runner = BuildRunner(tuning, true);
    auto* player = runner.gameObject().GetComponent<PlayerBehaviour>();
    // The parts are attached before the painting scene is built around this player, so the last
    // picture has them on the runner to reveal.
    game::AttachSkinParts(runner.gameObject(), catalogue, true, tuning.bodyColor);

    game::PaintingSceneOptions options;
    options.player = player;
    options.catalogue = catalogue.Parts();
    options.unlockLevels = game::DefaultCanvasUnlockLevels();
    auto scene = game::BuildPaintingScene(options);
    // Runs before the level enters its painting phase further down.
    scene.controller->Setup();
    auto& level = platform::GameObject::Create("Level").AddComponent<VyxLevelBehaviour>();
    level.MiniGameTypes = {MiniGameType::Swim, MiniGameType::Run, MiniGameType::Climb, MiniGameType::Hit};
    // The controller has to know the level before the phase change below, or it would miss the
    // step into Painting.
    platform::GameObject::Create("InGameController")
        .AddComponent<Game::Scripts::Controllers::InGameController>()
        .SetCurrentLevel(&level);
    // Replaces the player's finger: from here on the loops below only advance frames and watch the
    // state.
    game::AddPaintingAutoplay();
    level.CompleteCurrentGamePhase();  // Painting

    auto frames = [&](int n) {
        // Frames have a fixed length of 1/60 s, so 60 of them are one second of game time at
        // whatever speed the machine runs.
        for (int i = 0; i < n; ++i) engine.RunFrame(1 / 60.0f);
    };
    int status = 0;
    auto shot = [&](const char* name) {
        // A failed picture marks the whole run as failed but does not stop it; the status is never
        // set back to 0.
        if (!platform::Screenshots::Take(name)) status = 1;
    };
    // A third of a second on the board, before the autoplay's first canvas is pictured below.
    frames(20);
    shot("painting-board");
    // The close-up of the first canvas, half traced.
    for (int i = 0; i < 600 && scene.controller->CurrentPaintingBodyPart() == BodyPartType::None; ++i) frames(1);
    // Lets 0.75 s of tracing go by. The loop above gives up after 600 frames (10 s), and the
    // picture is taken in that case too.
    frames(45);
    shot("painting-closeup");
    // The limit of 5400 frames, 90 s of game time, keeps a painting that gets stuck from hanging
    // the program.
    for (int i = 0; i < 60 * 90 && level.GamePhase() == GamePhaseType::Painting; ++i) frames(1);
    // Tests for the exact next phase, so both a timeout and a jump to some other phase count as
    // failure. The last picture is still taken, which helps to see where it stopped.
    if (level.GamePhase() != GamePhaseType::PreparingToRun) {
        std::cerr << "paintshots: the painting phase did not end\n";
        status = 1;
    }
    // 340 frames: five reveals at one a second take 300, and 40 are left over for the last one to
    // settle.
    frames(60 * 5 + 40);  // every reveal has happened (at most five, one a second)
    shot("preparing-revealed");
    std::cout << "paintshots: " << (status ? "failed" : "wrote 3 pictures to " + dir) << "\n";
    platform::Screenshots::Disable();
    // The scene is torn down before the preferences are closed, so objects can still reach them
    // while they are destroyed.
    engine.scene().DestroyAll();
    platform::Prefs::Close();
    return status;
}
