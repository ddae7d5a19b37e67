/*
 * Checks that labels and buttons on the painting board leave the canvases free and that labels
 * don't run into one another. The fixture builds the offline game and steps its frames by hand
 * until the painting phase. Canvases are then projected through the camera and the UI is read
 * after a layout pass, so both end up as screen rectangles that can be compared directly. A canvas
 * rectangle holds for the camera position it was taken at, so the camera has to settle first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/loop/InGameController.h"
#include "game/loop/VyxLevelBehaviour.h"
#include "game/painting/CameraController.h"
#include "game/painting/PaintableElement.h"
#include "game/painting/PaintableTriggerBehaviour.h"
#include "game/scene/GameComponents.h"
#include "game/scene/MainScene.h"
#include "game/screens/PaintingElement.h"
#include "kit/backend/BackendStartup.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraBrain.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/screen/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "testsupport/gamerun/GameRunState.h"
#include "testsupport/tempdir/TempDir.h"

namespace fs = std::filesystem;

namespace {

using CpiTemplate::Game::Scripts::Behaviours::BodyPartType;
using CpiTemplate::Game::Scripts::Behaviours::GamePhaseType;
using platform::Rect;

struct Box {
    std::string name;
    Rect rect;
};

// Needs at least one point: with none, the start values remain and the width comes out as -2e9.
// Both callers see to that. For (10,20) and (30,50) the result is x 10, y 20, width 20, height 30.
Rect Bounds(const std::vector<platform::Vector2>& points) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (auto p : points) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

std::string Describe(const Box& b) {
    return b.name + " [" + std::to_string(int(b.rect.x)) + "," + std::to_string(int(b.rect.y)) + " " +
           std::to_string(int(b.rect.width)) + "x" + std::to_string(int(b.rect.height)) + "]";
}

// What the player sees of the painting board at one screen size: the board of canvases behind the
// HUD and the tutorial hint. Labels are measured by the glyphs they draw, canvases by their
// outline at the top of their idle pulse.
class LayoutTest : public ::testing::TestWithParam<std::pair<int, int>> {
protected:
    void SetUp() override {
        scenetest::BeginGameRun(_dir / "data");
        platform::Screen::SetSize(GetParam().first, GetParam().second);
        _engine = std::make_unique<platform::Engine>();
        ZephyrGM::SetOffline(true);  // the stored settings open the start-up gate
        _scene = game::BuildMainScene(game::LoadGameContent(game::DefaultTuningPath()).Value()).Value();
    }
    void TearDown() override {
        _engine.reset();
        scenetest::EndGameRun();
    }

    void RunFrames(int n) {
        for (int i = 0; i < n; ++i) _engine->RunFrame(1.0f / 60);
    }
    bool InPainting() {
        auto* inGame = Game::Scripts::Controllers::InGameController::Instance();
        auto* level = inGame ? inGame->CurrentLevel() : nullptr;
        return level && level->GamePhase() == GamePhaseType::Painting;
    }
    // A camera change may start its blend on a following frame, so two frames run before
    // IsBlending is asked; otherwise the loop could end before the move began. The wait is capped
    // at 600 frames, ten seconds of game time, and running out of them is not reported here.
    void SettleCamera() {
        RunFrames(2);
        for (int i = 0; i < 600 && platform::CameraBrain::Main()->IsBlending(); ++i) RunFrames(1);
        RunFrames(2);
    }

    std::vector<Box> Canvases() {
        std::vector<Box> out;
        platform::Camera* camera = platform::Camera::main();
        for (auto& ref : _scene.painting.canvases) {
            auto* canvas = ref.Get();
            platform::Transform* outline = canvas ? canvas->transform().Find("Outline") : nullptr;
            if (!outline || !outline->gameObject().ActiveInHierarchy()) continue;
            // A faded canvas can still be active, so its outline's alpha decides whether the
            // player sees it.
            if (outline->gameObject().GetComponent<platform::MeshRenderer>()->sharedMaterial()->color.a < 0.05f)
                continue;
            const platform::Matrix4x4 m = outline->LocalToWorldMatrix();
            std::vector<platform::Vector2> corners;
            // The outline spans -0.5 to 0.5 in its own space, so the enlarged corners lie at 0.525
            // either way. The rectangle around the four projected corners is upright, so a tilted
            // canvas gets a box larger than its shape.
            const float pulse = 1.05f;
            for (float x : {-0.5f, 0.5f})
                for (float y : {-0.5f, 0.5f})
                    corners.push_back(camera->WorldToScreenPoint(m.MultiplyPoint3x4({x * pulse, y * pulse, 0})).xy());
            out.push_back({outline->Parent()->gameObject().Name(), Bounds(corners)});
        }
        return out;
    }

    // Drawn labels (by their glyphs) and buttons (by their face).
    void Ui(std::vector<Box>& labels, std::vector<Box>& buttons) {
        // Positions may have changed since the last layout pass, and the matrices and rectangles
        // read below depend on it.
        platform::UiSystem::UpdateLayout();
        for (platform::Graphic* g : platform::UiSystem::GraphicsInDrawOrder()) {
            if (g->color().a <= 0.01f) continue;
            if (auto* text = dynamic_cast<platform::Text*>(g); text && !text->text().empty()) {
                platform::UiDrawList list;
                // The text writes its glyphs into a scratch list through its own world matrix,
                // which puts the vertices in the same space as the buttons' screen rectangles.
                // Measuring glyphs leaves out the empty part of a text field larger than its
                // words.
                platform::UiMeshWriter writer(list, g->transform().LocalToWorldMatrix(), platform::Color::white());
                text->Populate(writer);
                std::vector<platform::Vector2> points;
                points.reserve(list.vertices.size());
                for (const auto& v : list.vertices) points.push_back(v.position);
                // Text that yields no vertices is dropped, as Bounds can't take an empty list. The
                // quotes become part of the name, so searches for a label have to include them.
                if (!points.empty()) labels.push_back({"\"" + text->text() + "\"", Bounds(points)});
            }
        }
        for (platform::Button* b : _engine->scene().FindAll<platform::Button>())
            if (b->IsActiveAndEnabled() && b->targetGraphic())
                buttons.push_back({b->gameObject().Name(), b->targetGraphic()->rectTransform().ScreenRect()});
    }

    // Compares canvases with labels, canvases with buttons, and labels with each other. Labels and
    // buttons are not compared, so a caption may lie on its button.
    void ExpectNoOverlap(const std::string& state) {
        std::vector<Box> labels, buttons;
        Ui(labels, buttons);
        const std::vector<Box> canvases = Canvases();
        // With an empty list the loops below would compare nothing and the check would pass.
        ASSERT_FALSE(canvases.empty()) << state;
        ASSERT_FALSE(labels.empty()) << state;
        for (const Box& c : canvases) {
            for (const Box& l : labels)
                EXPECT_FALSE(l.rect.Overlaps(c.rect)) << state << ": " << Describe(l) << " over " << Describe(c);
            for (const Box& b : buttons)
                EXPECT_FALSE(b.rect.Overlaps(c.rect)) << state << ": " << Describe(b) << " over " << Describe(c);
        }
        for (size_t i = 0; i < labels.size(); ++i)
            for (size_t j = i + 1; j < labels.size(); ++j)
                EXPECT_FALSE(labels[i].rect.Overlaps(labels[j].rect))
                    << state << ": " << Describe(labels[i]) << " over " << Describe(labels[j]);
    }

    game::MainScene _scene;
    std::unique_ptr<platform::Engine> _engine;
    testsupport::TempDir _tempDir{"layout"};
    // Members are initialised in the order they are declared, so _tempDir has to stand above this
    // line.
    fs::path _dir = _tempDir.Path();
};

TEST_P(LayoutTest, NoLabelOrButtonCoversACanvasOrAnotherLabelOnThePaintingBoard) {
    for (int i = 0; i < 600 && !InPainting(); ++i) RunFrames(1);
    ASSERT_TRUE(InPainting());
    SettleCamera();
    std::vector<Box> labels, buttons;
    Ui(labels, buttons);
    EXPECT_TRUE(
        std::any_of(labels.begin(), labels.end(), [](const Box& b) { return b.name == "\"Choose and draw\""; }));
    ExpectNoOverlap("board at the start");

    // Back on the board after painting: run and refresh shown, the purchase cards gone.
    auto* hud = _scene.screens.paintingElement.Get();
    ASSERT_TRUE(hud);
    hud->ToggleElements(false);
    hud->ToggleRunButton(true);
    hud->ToggleRefreshButton(true);
    RunFrames(1);
    ExpectNoOverlap("board with the run button");

    // Zoomed in on the head canvas: the ink bar, the map and the drag hint above it, the others
    // faded out.
    hud->ToggleRunButton(false);
    hud->ToggleRefreshButton(false);
    CpiTemplate::Game::Scripts::Behaviours::PaintableTriggerBehaviour::OnPaintableSelected.Raise(
        _scene.painting.canvases.front().Get());
    SettleCamera();
    RunFrames(60);
    // Ui appends to the lists, so the labels and buttons of the first state have to go.
    labels.clear();
    buttons.clear();
    Ui(labels, buttons);
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](const Box& b) { return b.name == "\"Drag To Draw\""; }));
    // The other canvases must have dropped below the alpha limit in Canvases, or they would be
    // counted too.
    EXPECT_EQ(Canvases().size(), 1u);
    ExpectNoOverlap("zoomed canvas");
}

INSTANTIATE_TEST_SUITE_P(ScreenSizes, LayoutTest, ::testing::Values(std::pair{540, 960}, std::pair{1080, 1920}),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

}  // namespace
