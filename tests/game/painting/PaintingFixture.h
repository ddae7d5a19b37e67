/*
 * Builds the scene that the painting tests share and offers helpers to paint on it, touch it and
 * run frames. SetUp goes from screen, random seed and preferences to the catalogue, the runner,
 * the painting scene and last the level, and each later step uses what the earlier ones made.
 * Tests then step the level's phases and either send touches through the input system or write
 * pixels directly. A derived fixture changes the content by overriding BuildCatalogue or by
 * filling unlockLevels before it calls this SetUp.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/characters/BotBehaviour.h"
#include "game/characters/InputController.h"
#include "game/characters/PlayerBehaviour.h"
#include "game/data/PlayerData.h"
#include "game/loop/InGameController.h"
#include "game/loop/VyxLevelBehaviour.h"
#include "game/painting/CharacterSkinBehaviour.h"
#include "game/painting/PaintableElement.h"
#include "game/painting/PaintableTriggerBehaviour.h"
#include "game/painting/PaintedTextureBehaviour.h"
#include "game/painting/PaintingController.h"
#include "game/painting/PaintingScene.h"
#include "game/painting/SkinModels.h"
#include "kit/stats/PlayerStats.h"
#include "platform/core/Random.h"
#include "platform/input/Input.h"
#include "platform/paint/PaintableTexture.h"
#include "platform/paint/ScreenPainter.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/screen/Screen.h"
#include "platform/time/Time.h"
#include "testsupport/tempdir/TempDir.h"

namespace painting_test {

using namespace CpiTemplate::Game::Scripts::Behaviours;
using Game::Scripts::Controllers::PaintingController;
using Game::Scripts::Data::SkinPartData;
using Game::Scripts::Data::SkinPartDataPtr;
using Game::Scripts::Models::PlayerData;

// A silhouette of `size` pixels square whose first `opaque` pixels in scan order (x, then y) are set.
inline std::shared_ptr<platform::Texture2D> Silhouette(int opaque, int size = 32, int skip = 0) {
    auto t = std::make_shared<platform::Texture2D>(size, size);
    // The scan position n equals x * size + y. With size 32, skip 520 and opaque 60, positions 520
    // to 579 are set, from (16, 8) to (18, 3). A range that runs past the end is simply cut off.
    int n = 0;
    for (int x = 0; x < size; ++x)
        for (int y = 0; y < size; ++y, ++n)
            if (n >= skip && n < skip + opaque) t->SetPixel32(x, y, {0, 0, 0, 255});
    return t;
}

inline SkinPartDataPtr Part(std::string name, BodyPartType type, std::vector<MiniGameType> bonus,
                            std::shared_ptr<platform::Texture2D> texture) {
    auto d = std::make_shared<SkinPartData>();
    d->Name = std::move(name);
    d->PartType = type;
    d->BonusTypes = std::move(bonus);
    d->PaintingTexture = std::move(texture);
    return d;
}

// The painting scene with a 32-pixel board, a player runner dressed from a small catalogue, and
// a bare race level to step the phases.
class PaintingFixture : public ::testing::Test {
protected:
    // Equals the default size of Silhouette, so a silhouette pixel and a canvas pixel with the
    // same coordinates belong together.
    static constexpr int Pixels = 32;

    void SetUp() override {
        platform::Screen::SetSize(540, 960);
        // A fixed seed makes the random choices repeat from run to run.
        platform::Random::Seed(11);
        platform::Prefs::Open(dir.String());
        Plugins::KorStats::PlayerStats::Initialize(PlayerData::CreateDefaultStats());
        // Virtual, so a derived fixture can add parts. It must run before the loop below turns the
        // parts into catalogue entries and the runner gets its objects from them.
        BuildCatalogue();
        for (auto& p : parts) catalogue.entries.push_back({p, "box", platform::Color::white(), false});
        auto& runner = platform::GameObject::Create("Player");
        player = &runner.AddComponent<PlayerBehaviour>();
        skin = &game::AttachSkinParts(runner, catalogue, true, platform::Color(0.9f, 0.5f, 0.3f, 1));
        painted = runner.GetComponent<PaintedTextureBehaviour>();

        game::PaintingSceneOptions options;
        options.player = player;
        options.catalogue = catalogue.Parts();
        // Empty unless a derived fixture fills it, and then all five canvases are open.
        options.unlockLevels = unlockLevels;
        options.canvasPixels = Pixels;
        options.brush = platform::Brush{2, {0, 0, 0, 255}};
        scene = game::BuildPaintingScene(options);
        // Touches reach the board through the full-screen input catcher, as in the game.
        Game::Scripts::Helpers::CreateInputCatcher();
        controller = scene.controller.Get();
        // Runs after the runner has been dressed and the scene built, so the controller can find
        // the parts.
        controller->Setup();
        auto& levelObject = platform::GameObject::Create("Level");
        level = &levelObject.AddComponent<VyxLevelBehaviour>();
        // Silhouettes are drawn from these two types, so on a new level a canvas shows a Swim or a
        // Hit part.
        level->MiniGameTypes = {MiniGameType::Swim, MiniGameType::Hit};
        platform::GameObject::Create("InGameController")
            .AddComponent<Game::Scripts::Controllers::InGameController>()
            .SetCurrentLevel(level);
    }

    // Every body part gets one part per mini-game except Run; the hands a second Hit part.
    virtual void BuildCatalogue() {
        // Tests index into this list, so its order matters. There are four parts per body part: 0
        // to 3 belong to the first, parts[4] is the Swim part of the second and parts[9] the Climb
        // part of the third.
        for (BodyPartType b : BodyParts)
            for (MiniGameType m : {MiniGameType::Swim, MiniGameType::Climb, MiniGameType::Hit, MiniGameType::Lift})
                parts.push_back(
                    Part(std::string(BodyPartName(b)) + std::string(MiniGameName(m)), b, {m}, Silhouette(200)));
    }

    // Returns null when there is no canvas for the type, and the tests dereference the result
    // without a check.
    PaintableElement* Canvas(BodyPartType type) const {
        for (auto& c : scene.canvases)
            if (c && c->GetBodyPartType() == type) return c.Get();
        return nullptr;
    }
    // Uses a fixed step, so 60 frames are one second of game time.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.RunFrame(1 / 60.0f);
    }
    // Paints the first `n` pixels of `silhouette` (scan order) on the canvas.
    static void Cover(PaintableElement& canvas, const platform::Texture2D& silhouette, int n) {
        // Goes around the painter: no ink is spent and the canvas is not marked as painted, so
        // callers set that flag themselves when they need it.
        auto& t = *canvas.PaintableTexture()->texture();
        // Both loops stop once n pixels are painted. If the silhouette has fewer opaque pixels
        // than n, all of them are painted and the rest of n is ignored.
        for (int x = 0; x < silhouette.width() && n > 0; ++x)
            for (int y = 0; y < silhouette.height() && n > 0; ++y)
                if (silhouette.GetPixel32(x, y).a > 0) {
                    t.SetPixel32(x, y, {0, 0, 0, 255});
                    --n;
                }
    }
    // Selects a canvas the way a touch does and waits for the close-up.
    void Select(BodyPartType type) {
        PaintableTriggerBehaviour::OnPaintableSelected.Raise(Canvas(type));
        // Waits at most 240 frames, four seconds, for the camera to arrive.
        for (int i = 0; i < 240 && controller->CurrentPaintingBodyPart() != type; ++i) Frames(1);
        // A failed assertion only leaves this helper; the calling test goes on.
        ASSERT_EQ(controller->CurrentPaintingBodyPart(), type);
        Frames(2);
    }
    void Send(platform::PointerPhase phase, platform::Vector2 p) {
        // Each sample gets a frame of its own, so a press, a move and a release are handled one
        // after another.
        platform::Input::Inject(platform::PointerSample{phase, p, 0});
        Frames(1);
    }
    platform::Vector2 ScreenOf(BodyPartType type, float u, float v) const {
        auto* c = Canvas(type);
        // Maps u and v from 0..1 to -1..1 in the canvas's own space, so (0.5, 0.5) is the centre
        // and u = 0.4 gives x = -0.2. The result holds only for the current camera pose, so it
        // must be asked for after the camera has settled.
        platform::Vector3 world = c->transform().TransformPoint({(u - 0.5f) * 2, (v - 0.5f) * 2, 0});
        return platform::Camera::main()->WorldToScreenPoint(world).xy();
    }

    std::map<BodyPartType, int> unlockLevels;
    // Declared before the engine and therefore destroyed after it, so the preferences directory
    // outlives the scene.
    testsupport::TempDir dir{"paint"};
    platform::Engine engine;
    std::vector<SkinPartDataPtr> parts;
    game::SkinCatalogue catalogue;
    // The raw pointers refer to objects in the scene and do not own them. They are null until
    // SetUp has run.
    PlayerBehaviour* player = nullptr;
    CharacterSkinBehaviour* skin = nullptr;
    PaintedTextureBehaviour* painted = nullptr;
    game::PaintingScene scene;
    PaintingController* controller = nullptr;
    VyxLevelBehaviour* level = nullptr;
};

}  // namespace painting_test
