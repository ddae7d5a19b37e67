#pragma once

// Shorthands over plain variables. Scene shorthands (DOScale, DOMove, DOFade ...) follow the same
// pattern: Tween::To through the object's getter and setter, SetTarget(&object) for kill by
// target, SetLink(lifeToken) so the tween dies with the object.

#include <vector>

#include "platform/tween/Tween.h"

namespace platform {

// Tweens `variable` to `endValue`; its address is the target. The variable must outlive the
// tween, or the tween must be linked to a token that expires with it.
template <Tweenable T>
Tween DOValue(T& variable, T endValue, float duration) {
    T* p = &variable;
    return Tween::To<T>([p] { return *p; }, [p](T v) { *p = v; }, endValue, duration).SetTarget(p);
}

// Moves `position` through `waypoints` along straight segments; its address is the target.
inline Tween DOPath(Vector3& position, std::vector<Vector3> waypoints, float duration) {
    Vector3* p = &position;
    return Tween::ToPath([p] { return *p; }, [p](Vector3 v) { *p = v; }, std::move(waypoints), duration).SetTarget(p);
}

}  // namespace platform
