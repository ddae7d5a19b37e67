/*
 * Turns progress into a position on a polyline. Startup reads the start value and builds the
 * points with their running lengths; Apply then eases the progress, scales it to a distance, has
 * PointAt find the point there and hands it to the setter. Until Startup has run, the path has no
 * points and no length.
 */
#include "platform/tween/internal/PathTween.h"

#include <algorithm>

#include "platform/tween/internal/TweenMath.h"

namespace platform::internal {

PathTween::PathTween(std::function<Vector3()> getter, std::function<void(Vector3)> setter,
                     std::vector<Vector3> waypoints, float duration)
    : TweenCore(duration, Ease::OutQuad),
      _getter(std::move(getter)),
      _setter(std::move(setter)),
      _waypoints(std::move(waypoints)) {}

void PathTween::Startup() {
    Vector3 start = _getter ? _getter() : Vector3::zero();
    _points.clear();
    _points.push_back(start);
    // Relative waypoints are offsets from the start, not from one another: start 5 with waypoints
    // 1 and 2 gives 6 and 7.
    for (Vector3 w : _waypoints) _points.push_back(_relative ? start + w : w);
    _cumulative.assign(1, 0.0);
    for (size_t i = 1; i < _points.size(); ++i)
        _cumulative.push_back(_cumulative.back() + Vector3::Distance(_points[i - 1], _points[i]));
}

Vector3 PathTween::PointAt(double distance) const {
    if (_points.size() < 2 || Length() <= 0.0) return _points.empty() ? Vector3::zero() : _points.back();
    // First segment of non-zero length whose end lies at or beyond `distance`; the first and
    // last such segments extend past the path's ends.
    size_t first = 1;
    while (first + 1 < _points.size() && _cumulative[first] <= 0.0) ++first;
    size_t last = _points.size() - 1;
    while (last > first && _cumulative[last] - _cumulative[last - 1] <= 0.0) --last;
    // With running lengths 0, 3, 10, distance 5 picks segment 2 at t = 2/7; distance 12 picks it
    // too, at t = 9/7, beyond its end.
    size_t i = std::lower_bound(_cumulative.begin() + static_cast<std::ptrdiff_t>(first),
                                _cumulative.begin() + static_cast<std::ptrdiff_t>(last), distance) -
               _cumulative.begin();
    while (i > first && _cumulative[i] - _cumulative[i - 1] <= 0.0) --i;
    double segment = _cumulative[i] - _cumulative[i - 1];
    double t = segment > 0.0 ? (distance - _cumulative[i - 1]) / segment : 1.0;
    return Vector3::LerpUnclamped(_points[i - 1], _points[i], static_cast<float>(t));
}

void PathTween::Apply(double progress) {
    double eased = options.ease.Evaluate(static_cast<float>(Directed(progress)));
    Vector3 p = PointAt(eased * Length());
    if (options.loopType == LoopType::Incremental && _loop > 0 && !_points.empty())
        p += (_points.back() - _points.front()) * static_cast<float>(_loop);
    if (_snapping) p = TweenMath<Vector3>::Snap(p);
    // Tested again just before writing, because an ease curve or a callback earlier in the same
    // move may have let the link expire.
    if (!LinkAlive()) {
        KillSilently();
        return;
    }
    if (_setter) _setter(p);
}

}  // namespace platform::internal
