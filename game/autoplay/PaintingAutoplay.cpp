/*
 * Paints the unlocked canvases one after another by injected touches, then presses the run button
 * to end the painting phase. The phase event starts the PaintAll routine and stops it when the
 * phase changes. For each canvas, PaintAll selects it with a tap, has PlanStrokes lay rows over
 * the silhouette in texture pixels, widens the rows until the plan fits a share of the ink, and
 * converts the points with ScreenOf for Stroke to play over several frames. Canvases can disappear
 * while the routine is suspended, so they are held as Refs and tested again after waits.
 */
#include "game/autoplay/PaintingAutoplay.h"

#include "game/autoplay/ScreensAutoplay.h"

#include <algorithm>
#include <cmath>

#include "game/characters/RaceLevel.h"
#include "game/core/GamePhaseType.h"
#include "game/loop/VyxLevelBehaviour.h"
#include "game/painting/PaintableElement.h"
#include "game/painting/PaintingController.h"
#include "game/painting/PaintingPanel.h"
#include "platform/input/Input.h"
#include "platform/paint/ScreenPainter.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraBrain.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

namespace game {

using CpiTemplate::Game::Scripts::Behaviours::BodyPartType;
using CpiTemplate::Game::Scripts::Behaviours::GamePhaseType;
using CpiTemplate::Game::Scripts::Behaviours::PaintableElement;
using CpiTemplate::Game::Scripts::Behaviours::RaceLevel;
using CpiTemplate::Game::Scripts::Behaviours::VyxLevelBehaviour;
using Game::Scripts::Controllers::PaintingController;
using platform::PointerPhase;
using platform::PointerSample;
using platform::Vector2;

namespace {

Game::Scripts::PaintingPanel* Panel() {
    return platform::Engine::Get().scene().FindFirst<Game::Scripts::PaintingPanel>();
}

bool CameraSettled() {
    platform::CameraBrain* brain = platform::CameraBrain::Main();
    // Without a brain there is no blend to wait for, so the waits on this can end. They matter
    // because ScreenOf works through the camera, and positions taken during a blend would be out
    // of date by the time they are touched.
    return !brain || !brain->IsBlending();
}

// Screen position of a texture pixel of the canvas's paint surface.
Vector2 ScreenOf(const PaintableElement& canvas, Vector2 pixel, int size) {
    platform::Camera* camera = platform::Camera::main();
    if (!camera || !canvas._paintingMeshRenderer) return {};
    // Puts the pixel on a surface running from -0.5 to 0.5: pixel 128 of 256 becomes 0, the
    // centre.
    const platform::Vector3 local{pixel.x / size - 0.5f, pixel.y / size - 0.5f, 0};
    return camera->WorldToScreenPoint(canvas._paintingMeshRenderer->transform().TransformPoint(local)).xy();
}

}  // namespace

PaintingAutoplay& AddPaintingAutoplay() {
    return platform::GameObject::Create("PaintingAutoplay").AddComponent<PaintingAutoplay>();
}

void PaintingAutoplay::OnCreate() {
    _phaseConnection =
        VyxLevelBehaviour::OnGamePhaseChanged.Subscribe([this](GamePhaseType p) { OnGamePhaseChanged(p); });
    // The painting phase may have begun before this component subscribed, so the current phase is
    // checked as well.
    if (VyxLevelBehaviour* level = RaceLevel::CurrentAs<VyxLevelBehaviour>())
        if (level->GamePhase() == GamePhaseType::Painting) OnGamePhaseChanged(GamePhaseType::Painting);
}

void PaintingAutoplay::OnGamePhaseChanged(GamePhaseType phase) {
    // Stopping first keeps two routines from injecting touches at once when painting starts again,
    // and ends the painting when another phase begins.
    if (_routine.IsRunning()) StopRoutine(_routine);
    if (phase == GamePhaseType::Painting) _routine = StartRoutine(PaintAll());
}

std::vector<std::vector<Vector2>> PaintingAutoplay::PlanStrokes(const platform::Texture2D& silhouette, float radius,
                                                                float rowSpacing) {
    std::vector<std::vector<Vector2>> strokes;
    const int w = silhouette.width(), h = silhouette.height();
    // A step of at least one pixel keeps the row loop moving forward however small the spacing is.
    const float step = std::max(1.0f, rowSpacing);
    bool forward = true;
    for (float y = radius * 0.6f; y < h; y += step) {
        const int row = std::min(h - 1, static_cast<int>(y));
        std::vector<std::pair<int, int>> spans;
        int start = -1;
        // Runs one past the last column, which counts as clear, so that a span touching the right
        // edge is closed too. The test of x < w comes first and keeps GetPixel32 inside the
        // texture.
        for (int x = 0; x <= w; ++x) {
            const bool opaque = x < w && silhouette.GetPixel32(x, row).a > 0;
            if (opaque && start < 0) start = x;
            if (!opaque && start >= 0) {
                spans.emplace_back(start, x - 1);
                start = -1;
            }
        }
        // Every other row is walked backwards, spans and end points alike, so the finger zigzags
        // and has little way to go between rows.
        if (!forward) std::reverse(spans.begin(), spans.end());
        // The inset is at most half the span, so the ends can't cross. With radius 16, a span from
        // 10 to 109 is drawn from 18 to 102, and a narrow one from 10 to 14 only from 12 to 13.
        for (auto [x0, x1] : spans) {
            // The brush reaches `radius` past the finger: keep the finger that far inside.
            float a = x0 + std::min(radius * 0.5f, (x1 - x0) * 0.5f),
                  b = x1 + 1 - std::min(radius * 0.5f, (x1 - x0) * 0.5f);
            if (!forward) std::swap(a, b);
            strokes.push_back({{a, row + 0.5f}, {b, row + 0.5f}});
        }
        forward = !forward;
    }
    return strokes;
}

void PaintingAutoplay::Tap(Vector2 at) {
    platform::Input::Inject(PointerSample{PointerPhase::Down, at, 0});
    platform::Input::Inject(PointerSample{PointerPhase::Up, at, 0});
}

// The points are taken by value so that they live in the coroutine's own frame while it is
// suspended. A single point gives a press and a release with no move between them, which is how
// the buttons are tapped.
platform::Routine PaintingAutoplay::Stroke(std::vector<Vector2> points) {
    if (points.empty()) co_return;
    platform::Input::Inject(PointerSample{PointerPhase::Down, points.front(), 0});
    int queued = 0;
    for (size_t i = 1; i < points.size(); ++i) {
        const Vector2 from = points[i - 1], to = points[i];
        // Rounding up keeps the samples no further apart than SampleStep: a length of 25 with a
        // step of 10 would give 3 moves. A segment of zero length still sends one.
        const int steps = std::max(1, static_cast<int>(std::ceil((to - from).magnitude() / SampleStep)));
        for (int s = 1; s <= steps; ++s) {
            const float t = static_cast<float>(s) / steps;
            platform::Input::Inject(PointerSample{PointerPhase::Move, from + (to - from) * t, 0});
            // The count runs on across segments, so many short ones still share a frame's quota.
            if (++queued % SamplesPerFrame == 0) co_yield platform::NextFrame{};
        }
    }
    platform::Input::Inject(PointerSample{PointerPhase::Up, points.back(), 0});
    // Leaves a frame between this release and the next stroke's press.
    co_yield platform::NextFrame{};
}

platform::Routine PaintingAutoplay::PaintAll() {
    co_yield platform::WaitSecondsRealtime{0.5f};
    PaintingController* controller = PaintingController::Instance();
    if (!controller) co_return;
    // Waits are built as named objects first: a braced temporary holding a lambda inside a
    // co_yield is destroyed twice by GCC 12.
    platform::WaitUntil settled{[] { return CameraSettled(); }};
    co_yield settled;

    std::vector<platform::Ref<PaintableElement>> todo;
    for (PaintableElement* canvas : controller->PaintableElements())
        if (canvas->IsUnlocked() && canvas->GetCurrentSkinPartData()) todo.emplace_back(canvas);

    for (size_t index = 0; index < todo.size(); ++index) {
        PaintableElement* canvas = todo[index].Get();
        if (!canvas) continue;
        const BodyPartType part = canvas->GetBodyPartType();
        // Select it by touch, from the board.
        platform::WaitUntil settledAgain{[] { return CameraSettled(); }};
        co_yield settledAgain;
        Tap(ScreenOf(*canvas, {128, 128}, 256));
        // A tap that selects nothing must not hold up the routine, so after five seconds of real
        // time the canvas is skipped.
        const double deadline = platform::Time::unscaledTime() + 5.0;
        platform::WaitUntil selected{[controller, part, deadline] {
            return controller->CurrentPaintingBodyPart() == part || platform::Time::unscaledTime() > deadline;
        }};
        co_yield selected;
        if (controller->CurrentPaintingBodyPart() != part || !todo[index]) continue;
        co_yield platform::WaitSecondsRealtime{PauseSeconds};

        // Plan within this canvas's share of the ink left.
        const auto silhouette = canvas->GetCurrentSkinPartData()->PaintingTexture;
        platform::ScreenPainter* painter = controller->Painter();
        const float radius = painter ? painter->brush.radius : 16.0f;
        const int size = silhouette->width();
        // Screen pixels covered by one texture pixel, measured along one edge of the canvas: 512
        // pixels across 256 texels gives 2. The plan is in texels but the ink cost is counted per
        // screen pixel.
        const float pxPerTexel =
            (ScreenOf(*canvas, {static_cast<float>(size), 0}, size) - ScreenOf(*canvas, {0, 0}, size)).magnitude() /
            size;
        // With 90 ink and three canvases to go, this one gets 90 / 3 * 0.9 = 27. The ink is read
        // afresh for each canvas, so whatever one leaves over is shared by the rest.
        const float budget = controller->InkAmount() / static_cast<float>(todo.size() - index) * 0.9f;
        float spacing = 2 * radius * TargetCoverage;
        auto cost = [&](const std::vector<std::vector<Vector2>>& plan) {
            float texels = 0;
            for (auto& s : plan)
                for (size_t i = 1; i < s.size(); ++i) texels += (s[i] - s[i - 1]).magnitude();
            return texels * pxPerTexel * PaintingController::InkPerPixel + plan.size() * PaintingController::InkPerDab;
        };
        auto plan = PlanStrokes(*silhouette, radius, spacing);
        // Each try widens the rows by the overshoot, so a cost of 150 against a budget of 100
        // multiplies the spacing by 1.5, and by at least 1.1 to make headway on small ones. With
        // no ink left the spacing becomes infinite and just the first row remains. After six tries
        // the plan is used even if it is still over budget.
        for (int tries = 0; tries < 6 && cost(plan) > budget; ++tries) {
            spacing *= std::max(1.1f, cost(plan) / budget);
            plan = PlanStrokes(*silhouette, radius, spacing);
        }
        for (auto& stroke : plan) {
            std::vector<Vector2> screen;
            screen.reserve(stroke.size());
            // Converted just before each stroke, so the points follow the camera and canvas as
            // they are now, not as they were at planning time.
            for (Vector2 p : stroke) screen.push_back(ScreenOf(*todo[index], p, size));
            co_yield Stroke(std::move(screen));
            if (!todo[index]) break;
        }
        co_yield platform::WaitSecondsRealtime{PauseSeconds};
        // The HUD's done button, pressed like a finger would; without a HUD the controller's own
        // back action does the same.
        if (auto done = autoplay::ScreensAutoplay::DoneButtonCentre()) {
            std::vector<Vector2> tap(1, *done);
            co_yield Stroke(std::move(tap));
        } else if (auto* panel = Panel())
            panel->OnDoneButtonClicked.Raise();
        else
            controller->OnBackButtonClicked();
    }

    // With PressesRun off, the canvases are painted but the phase is left for something else to
    // end.
    if (!PressesRun) co_return;
    platform::WaitUntil backOnBoard{
        [controller] { return controller->CurrentPaintingBodyPart() == BodyPartType::None && CameraSettled(); }};
    co_yield backOnBoard;
    co_yield platform::WaitSecondsRealtime{PauseSeconds};
    // The HUD's run button completes the painting phase; it shows once a canvas was painted.
    for (int frame = 0; frame < 120; ++frame) {
        // Looked for on up to 120 frames. Returning after the tap keeps the fallback below from
        // completing the phase as well.
        if (auto run = autoplay::ScreensAutoplay::RunButtonCentre()) {
            std::vector<Vector2> tap(1, *run);
            co_yield Stroke(std::move(tap));
            co_return;
        }
        co_yield platform::NextFrame{};
    }
    // No HUD (or nothing painted, so no run button): end the phase as the button would.
    if (VyxLevelBehaviour* level = RaceLevel::CurrentAs<VyxLevelBehaviour>())
        level->CompleteGamePhase(GamePhaseType::Painting);
}

}  // namespace game
