#pragma once

#include <optional>
#include <set>

#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/input/InputEvents.h"
#include "platform/math/Ray.h"
#include "platform/paint/Brush.h"
#include "platform/scene/Component.h"
#include "platform/scene/Layers.h"

namespace platform {

class Camera;
class PaintableTexture;

// Paints with the finger: each pointer sample casts a ray from the camera through its screen
// position against the enabled colliders on `hitLayers`; a hit on a QuadCollider whose object (or
// an ancestor) carries a PaintableTexture stamps the brush there, joined to the stroke's previous
// hit on the same texture so fast drags leave no gaps.
//
// Contract:
// - While CanPaint is false nothing is painted, and a finger that touches down does not begin a
//   stroke; that finger stays ignored until it is lifted, even if the gate opens meanwhile.
// - One stroke at a time, owned by one finger from touch-down to lift; other fingers are ignored.
// - OnPaintingStart(screen position) at the first painted hit of a stroke; OnPainting(position)
//   at every later painted hit; OnPaintingEnd(isMovedWhenPainting) when the finger of a started
//   stroke is lifted, true when any later hit lay at a screen position other than the first hit
//   (squared distance of 1e-10 or more).
// Samples are processed as the input stage delivers them (Input::PointerProcessed).
class ScreenPainter : public Component {
public:
    static constexpr float MovedThresholdSqr = 1e-10f;

    bool CanPaint() const { return _canPaint; }
    void SetCanPaint(bool canPaint) { _canPaint = canPaint; }

    Brush brush;
    LayerMask hitLayers = LayerMask::GetMask({"Paintable"});
    float maxDistance = 200.0f;
    // The camera rays start from; none: the main camera.
    Ref<Camera> camera;

    Event<Vector2> OnPaintingStart;
    Event<Vector2> OnPainting;
    Event<bool> OnPaintingEnd;

    // Whether a finger owns a stroke now (started or not).
    bool IsStrokeActive() const { return _strokePointer.has_value(); }
    bool IsPointerIgnored(int pointerId) const { return _ignored.count(pointerId) != 0; }

    // Handles one pointer sample; the input stage calls this for every processed sample.
    void ProcessPointer(const PointerSample& sample);

    std::string TypeName() const override { return "ScreenPainter"; }
    void OnActivated() override;
    void OnDeactivated() override;

private:
    struct Hit {
        Ref<PaintableTexture> texture;
        Vector2 uv;
    };
    std::optional<Hit> CastAt(Vector2 screenPosition) const;
    void PaintAt(Vector2 screenPosition);
    void EndStroke(bool raise);

    bool _canPaint = false;
    std::optional<int> _strokePointer;
    std::set<int> _ignored;
    bool _started = false;
    bool _moved = false;
    Vector2 _firstHitPosition;
    std::optional<Hit> _lastHit;
    ScopedConnection _pointerConnection;
};

}  // namespace platform
