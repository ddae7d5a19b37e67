/*
 * Each shorthand pairs a getter and a setter of one transform property, hands them to Tween with
 * the end value and duration, and passes the result through Bind. The lambdas hold a plain pointer
 * to the transform, so the link that Bind adds is what ties the tween to the object's life.
 */
#pragma once

// Tween shorthands for transforms. The transform is the target (kill with
// Tweens::Kill(&transform)); each tween dies with the transform's object.

#include "platform/scene/GameObject.h"
#include "platform/tween/Tween.h"

namespace platform {

namespace detail {
// Tweens built here must go through this: without the link, a setter could run on a destroyed
// transform.
inline Tween Bind(Tween t, Transform& transform) {
    return t.SetTarget(&transform).SetLink(transform.gameObject().LifeToken());
}
}  // namespace detail

// The end is a world position. SetPosition converts through the parent on each step, so the goal
// stays fixed in the world even while the parent moves.
inline Tween DOMove(Transform& t, Vector3 end, float duration) {
    Transform* p = &t;
    return detail::Bind(Tween::To([p] { return p->Position(); }, [p](Vector3 v) { p->SetPosition(v); }, end, duration),
                        t);
}

// Works in the parent's space, so the object is carried along when the parent moves.
inline Tween DOLocalMove(Transform& t, Vector3 end, float duration) {
    Transform* p = &t;
    return detail::Bind(
        Tween::To([p] { return p->LocalPosition(); }, [p](Vector3 v) { p->SetLocalPosition(v); }, end, duration), t);
}

inline Tween DOScale(Transform& t, Vector3 end, float duration) {
    Transform* p = &t;
    return detail::Bind(
        Tween::To([p] { return p->LocalScale(); }, [p](Vector3 v) { p->SetLocalScale(v); }, end, duration), t);
}

inline Tween DOScale(Transform& t, float end, float duration) { return DOScale(t, Vector3(end, end, end), duration); }

// Turns in world space. A quaternion end names an orientation, not a number of turns: 360 degrees
// ends where 0 does.
inline Tween DORotate(Transform& t, Quaternion end, float duration) {
    Transform* p = &t;
    return detail::Bind(
        Tween::To([p] { return p->Rotation(); }, [p](Quaternion q) { p->SetRotation(q); }, end, duration), t);
}

inline Tween DOLocalRotate(Transform& t, Quaternion end, float duration) {
    Transform* p = &t;
    return detail::Bind(
        Tween::To([p] { return p->LocalRotation(); }, [p](Quaternion q) { p->SetLocalRotation(q); }, end, duration), t);
}

// The waypoints are positions in the parent's space; the list is taken by value and moved on into
// the tween.
inline Tween DOLocalPath(Transform& t, std::vector<Vector3> waypoints, float duration) {
    Transform* p = &t;
    return detail::Bind(Tween::ToPath([p] { return p->LocalPosition(); }, [p](Vector3 v) { p->SetLocalPosition(v); },
                                      std::move(waypoints), duration),
                        t);
}

}  // namespace platform
