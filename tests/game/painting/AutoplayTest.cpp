/*
 * Runs a whole painting phase with the autoplay in place of hand-made touches, and tests its
 * stroke planner alone on a small bitmap. The fixture class builds its own scene and does not call
 * the base SetUp, so the small test catalogue and 32-pixel board are never made here. The level is
 * stepped into Painting, frames run until the autoplay ends that phase, and the canvases and the
 * runner's painted textures are then inspected.
 */
#include "tests/game/painting/PaintingFixture.h"

#include "game/autoplay/PaintingAutoplay.h"
#include "game/loop/InGameController.h"
#include "game/painting/SkinCatalogue.h"

namespace painting_test {

// The real catalogue and 256-pixel canvases, painted by the autoplay through the pointer path.
class PaintingAutoplayTest : public PaintingFixture {
protected:
    void SetUp() override {
        platform::Screen::SetSize(540, 960);
        platform::Random::Seed(3);
        platform::Prefs::Open(dir.String());
        Plugins::KorStats::PlayerStats::Initialize(PlayerData::CreateDefaultStats());
        // Without the variable, the catalogue is looked up relative to the current directory.
        const char* src = std::getenv("INKSTRIDE_SOURCE_DIR");
        catalogue = game::LoadSkinCatalogue(std::string(src ? src : ".") + "/assets/skins/catalogue.json").Value();
        auto& runner = platform::GameObject::Create("Player");
        player = &runner.AddComponent<PlayerBehaviour>();
        skin = &game::AttachSkinParts(runner, catalogue, true, platform::Color::white());
        painted = runner.GetComponent<PaintedTextureBehaviour>();
        game::PaintingSceneOptions options;
        options.player = player;
        options.catalogue = catalogue.Parts();
        options.unlockLevels = game::DefaultCanvasUnlockLevels();
        scene = game::BuildPaintingScene(options);
        Game::Scripts::Helpers::CreateInputCatcher();
        controller = scene.controller.Get();
        controller->Setup();
        level = &platform::GameObject::Create("Level").AddComponent<VyxLevelBehaviour>();
        level->MiniGameTypes = {MiniGameType::Swim, MiniGameType::Run, MiniGameType::Climb, MiniGameType::Hit};
        platform::GameObject::Create("InGameController")
            .AddComponent<Game::Scripts::Controllers::InGameController>()
            .SetCurrentLevel(level);
    }
};

TEST_F(PaintingAutoplayTest, TracesEveryUnlockedCanvasPressesRunAndMostPaintingsMatch) {
    // Level 4 is enough to open all five canvases with the default unlock levels, hence the five
    // painted ones expected below.
    PlayerData::Instance().SetPlayerLevel(4);
    game::AddPaintingAutoplay();
    level->CompleteCurrentGamePhase();  // Painting
    // The cap is 3600 frames of 1/60 s, one minute of game time. A stuck autoplay therefore fails
    // the assertion below instead of looping forever.
    for (int i = 0; i < 60 * 60 && level->GamePhase() == GamePhaseType::Painting; ++i) Frames(1);
    ASSERT_EQ(level->GamePhase(), GamePhaseType::PreparingToRun);
    int paintedCount = 0;
    for (auto& c : scene.canvases) paintedCount += c->IsPainted();
    EXPECT_EQ(paintedCount, 5);
    EXPECT_GE(painted->MatchedSkinParts().size(), 4u);
    // Each painted canvas ends in exactly one of the two lists, so at worst four match and one
    // falls back to its default part.
    EXPECT_TRUE(painted->DefaultSkinParts().size() + painted->MatchedSkinParts().size() == 5u);
}

TEST(PaintingAutoplayPlan, StrokesStayOnOpaqueSpans) {
    platform::Texture2D t(64, 64);
    // Opaque pixels run from 20 to 39 in x and from 10 to 29 in y.
    for (int y = 10; y < 30; ++y)
        for (int x = 20; x < 40; ++x) t.SetPixel32(x, y, {0, 0, 0, 255});
    auto plan = game::PaintingAutoplay::PlanStrokes(t, 4, 6);
    // An empty plan would pass the loops below without checking a single point.
    ASSERT_FALSE(plan.empty());
    for (auto& s : plan)
        for (auto p : s) {
            // The upper limits are inclusive, so a point may lie on the far edge of the last
            // opaque pixel, such as x = 40 for pixel 39.
            EXPECT_GE(p.x, 20);
            EXPECT_LE(p.x, 40);
            EXPECT_GE(p.y, 10);
            EXPECT_LE(p.y, 30);
        }
}

}  // namespace painting_test
