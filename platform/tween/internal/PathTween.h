#pragma once

// Internal: a position moved along straight segments from its start through waypoints, at
// constant speed along the path.

#include <functional>
#include <vector>

#include "platform/math/Vector.h"
#include "platform/tween/internal/TweenCore.h"

namespace platform::internal {

class PathTween final : public TweenCore {
public:
    PathTween(std::function<Vector3()> getter, std::function<void(Vector3)> setter, std::vector<Vector3> waypoints,
              float duration);

    void SetRelative(bool relative) override { _relative = relative; }
    void SetSnapping(bool snapping) override { _snapping = snapping; }

    // Point at `distance` along the path (extrapolated past either end for overshooting eases).
    Vector3 PointAt(double distance) const;
    double Length() const { return _cumulative.empty() ? 0.0 : _cumulative.back(); }

protected:
    void Startup() override;
    void PlayCycle(double, double progress, bool, bool, bool last) override {
        if (last) Apply(progress);
    }
    void ApplySilently(double, double progress) override { Apply(progress); }

private:
    void Apply(double progress);

    std::function<Vector3()> _getter;
    std::function<void(Vector3)> _setter;
    std::vector<Vector3> _waypoints;
    std::vector<Vector3> _points;     // start, then the waypoints
    std::vector<double> _cumulative;  // path length up to each point
    bool _relative = false;
    bool _snapping = false;
};

}  // namespace platform::internal
