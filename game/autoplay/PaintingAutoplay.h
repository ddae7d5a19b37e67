#pragma once

#include <vector>

#include "game/painting/BodyPartType.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/math/Vector.h"
#include "platform/routines/Routine.h"
#include "platform/scene/Component.h"
#include "platform/texture/Texture2D.h"

namespace CpiTemplate::Game::Scripts::Behaviours {
class PaintableElement;
enum class GamePhaseType;
}  // namespace CpiTemplate::Game::Scripts::Behaviours

namespace game {

// The painting half of --autoplay. At every painting phase it taps each unlocked canvas on the
// board, waits for the close-up, traces most of the canvas's silhouette with finger strokes
// (row by row across its opaque spans, spaced so the ink lasts for every canvas), presses done,
// and when all are painted presses run. Everything goes through the pointer path
// (platform::Input::Inject) and the painting panel's buttons; without a panel in the scene it
// calls the same operations directly. Timed in real time.
class PaintingAutoplay : public platform::Component {
public:
    // Share of a silhouette's rows the strokes aim to cover.
    float TargetCoverage = 0.85f;
    // Screen pixels a finger moves between two samples.
    float SampleStep = 14.0f;
    // Samples injected per frame while stroking.
    int SamplesPerFrame = 4;
    float PauseSeconds = 0.25f;
    // Presses run once every canvas is done.
    bool PressesRun = true;

    // Strokes (each a polyline in texture pixels) that cover `coverage` of the silhouette's rows
    // with a round brush of `radius` pixels.
    static std::vector<std::vector<platform::Vector2>> PlanStrokes(const platform::Texture2D& silhouette, float radius,
                                                                   float rowSpacing);

    bool IsBusy() const { return _routine.IsRunning(); }

    std::string TypeName() const override { return "PaintingAutoplay"; }
    void OnCreate() override;

private:
    void OnGamePhaseChanged(CpiTemplate::Game::Scripts::Behaviours::GamePhaseType phase);
    platform::Routine PaintAll();
    platform::Routine Stroke(std::vector<platform::Vector2> screenPoints);
    void Tap(platform::Vector2 at);

    platform::RoutineHandle _routine;
    platform::ScopedConnection _phaseConnection;
};

// Adds PaintingAutoplay on its own object in the current scene.
PaintingAutoplay& AddPaintingAutoplay();

}  // namespace game
