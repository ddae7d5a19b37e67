/*
 * Builds tweens that animate a UI component through its own getter and setter. Each shorthand
 * captures a raw pointer to the component, and BindUi then sets the kill target and ties the tween
 * to the life of the game object. That link is what keeps the lambdas from running on a destroyed
 * object, so a new shorthand must go through BindUi as well.
 */
#pragma once

// Tween shorthands for UI objects. The target is the component tweened (kill with
// Tweens::Kill(&rectTransform) or Tweens::Kill(&graphic)); each tween dies with its object.

#include "platform/scene/GameObject.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace platform {

namespace detail {
// The link follows the GameObject, not the single component. The target is the component's
// address, so one kill by target reaches every tween bound to it: position and scale tweens of a
// RectTransform go together.
inline Tween BindUi(Tween t, Component& target) {
    return t.SetTarget(&target).SetLink(target.gameObject().LifeToken());
}
}  // namespace detail

// Writes both axes at each step, so it overrides an X or Y tween running on the same
// RectTransform.
inline Tween DOAnchorPos(RectTransform& rt, Vector2 end, float duration) {
    RectTransform* p = &rt;
    return detail::BindUi(Tween::To<Vector2>([p] { return p->anchoredPosition(); },
                                             [p](Vector2 v) { p->SetAnchoredPosition(v); }, end, duration),
                          rt);
}

inline Tween DOAnchorPosX(RectTransform& rt, float end, float duration) {
    RectTransform* p = &rt;
    return detail::BindUi(Tween::To<float>([p] { return p->anchoredPosition().x; },
                                           [p](float x) {
                                               // y is read again at each step rather than captured
                                               // at the start, so DOAnchorPosY can run at the same
                                               // time: with x heading for 100 and y for 50, neither
                                               // undoes the other.
                                               p->SetAnchoredPosition({x, p->anchoredPosition().y});
                                           },
                                           end, duration),
                          rt);
}

inline Tween DOAnchorPosY(RectTransform& rt, float end, float duration) {
    RectTransform* p = &rt;
    return detail::BindUi(Tween::To<float>([p] { return p->anchoredPosition().y; },
                                           [p](float y) {
                                               // Keeps the current x, the counterpart of
                                               // DOAnchorPosX.
                                               p->SetAnchoredPosition({p->anchoredPosition().x, y});
                                           },
                                           end, duration),
                          rt);
}

// The scale of a UI object lives on its Transform; the RectTransform is the target.
inline Tween DOScale(RectTransform& rt, Vector3 end, float duration) {
    RectTransform* p = &rt;
    return detail::BindUi(Tween::To<Vector3>([p] { return p->transform().LocalScale(); },
                                             [p](Vector3 v) { p->transform().SetLocalScale(v); }, end, duration),
                          rt);
}

// Animates all four channels, alpha included, so it competes with a DOFade on the same graphic.
inline Tween DOColor(Graphic& g, Color end, float duration) {
    Graphic* p = &g;
    return detail::BindUi(Tween::To<Color>([p] { return p->color(); }, [p](Color c) { p->SetColor(c); }, end, duration),
                          g);
}

inline Tween DOFade(Graphic& g, float endAlpha, float duration) {
    Graphic* p = &g;
    return detail::BindUi(Tween::To<float>([p] { return p->color().a; },
                                           [p](float a) {
                                               // Starts from the colour as it is now and replaces
                                               // just the alpha, so a colour set elsewhere during
                                               // the fade is kept.
                                               Color c = p->color();
                                               c.a = a;
                                               p->SetColor(c);
                                           },
                                           endAlpha, duration),
                          g);
}

inline Tween DOFillAmount(Image& image, float end, float duration) {
    Image* p = &image;
    return detail::BindUi(
        Tween::To<float>([p] { return p->fillAmount(); }, [p](float v) { p->SetFillAmount(v); }, end, duration), image);
}

}  // namespace platform
