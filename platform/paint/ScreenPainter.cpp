/*
 * Turns pointer samples into strokes on the paintable surface under them. While active it is
 * subscribed to the input event; ProcessPointer decides which finger owns the stroke, PaintAt
 * paints and raises the events, and CastAt finds the surface. The previous hit is carried from
 * sample to sample and emptied wherever the next segment must start fresh. EndStroke closes a
 * stroke for both a lift and deactivation.
 */
#include "platform/paint/ScreenPainter.h"

#include "platform/input/Input.h"
#include "platform/paint/PaintableTexture.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/QuadCollider.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"

namespace platform {

void ScreenPainter::OnActivated() {
    _pointerConnection = Input::PointerProcessed().Subscribe([this](const PointerSample& s) { ProcessPointer(s); });
}

void ScreenPainter::OnDeactivated() {
    _pointerConnection.Disconnect();
    // A stroke cannot outlive the painter's attention: close it so listeners are not left mid-stroke.
    EndStroke(true);
    _ignored.clear();
}

std::optional<ScreenPainter::Hit> ScreenPainter::CastAt(Vector2 screenPosition) const {
    Camera* cam = camera ? camera.Get() : Camera::main();
    if (!cam) return std::nullopt;
    auto hit = Physics::Raycast(cam->ScreenPointToRay(screenPosition), maxDistance, hitLayers);
    if (!hit || !hit->collider) return std::nullopt;
    // One hit is examined, so another kind of collider returned by the ray ends the search, even
    // with a paintable surface behind it.
    if (!dynamic_cast<QuadCollider*>(hit->collider)) return std::nullopt;
    auto* texture = hit->collider->gameObject().GetComponentInParent<PaintableTexture>();
    if (!texture || !texture->IsActiveAndEnabled()) return std::nullopt;
    return Hit{texture, hit->textureCoord};
}

void ScreenPainter::PaintAt(Vector2 position) {
    std::optional<Hit> hit = CastAt(position);
    if (!hit) {
        _lastHit.reset();
        return;
    }
    // After a miss or on another texture the segment collapses to a single dab, since uv values of
    // two textures cannot be joined.
    const bool joined = _lastHit && _lastHit->texture == hit->texture;
    hit->texture->PaintLine(joined ? _lastHit->uv : hit->uv, hit->uv, brush);
    _lastHit = hit;
    if (!_started) {
        _started = true;
        _moved = false;
        _firstHitPosition = position;
        OnPaintingStart.Raise(position);
        return;
    }
    const Vector2 d = position - _firstHitPosition;
    // Measured from the first hit and not unset during a stroke, so dragging back to the start
    // still counts as moved.
    if (d.x * d.x + d.y * d.y >= MovedThresholdSqr) _moved = true;
    OnPainting.Raise(position);
}

void ScreenPainter::EndStroke(bool raise) {
    if (!_strokePointer) return;
    const bool started = _started, moved = _moved;
    // Cleared before the event is raised, so a listener asking IsStrokeActive already gets false.
    _strokePointer.reset();
    _started = false;
    _moved = false;
    _lastHit.reset();
    if (raise && started) OnPaintingEnd.Raise(moved);
}

void ScreenPainter::ProcessPointer(const PointerSample& sample) {
    switch (sample.phase) {
        case PointerPhase::Down:
            if (_strokePointer || !_canPaint) {
                // An empty owner differs from every id, so a finger landing while the gate is
                // closed is recorded; a repeated Down from the owner is not.
                if (_strokePointer != sample.pointerId) _ignored.insert(sample.pointerId);
                return;
            }
            _ignored.erase(sample.pointerId);
            _strokePointer = sample.pointerId;
            _started = false;
            _moved = false;
            _lastHit.reset();
            PaintAt(sample.position);
            return;
        case PointerPhase::Move:
            if (_strokePointer != sample.pointerId) return;
            if (!_canPaint) {
                _lastHit.reset();  // resuming later must not bridge the closed stretch
                return;
            }
            PaintAt(sample.position);
            return;
        case PointerPhase::Up:
            _ignored.erase(sample.pointerId);
            if (_strokePointer == sample.pointerId) EndStroke(true);
            return;
    }
}

}  // namespace platform
