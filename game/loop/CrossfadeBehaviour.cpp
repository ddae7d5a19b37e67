/*
 * Fades an image by tweening its colour between two ends: the colour it had when first looked up,
 * and the same colour with alpha 0. BeginTransition and EndTransition first complete a running
 * fade, then start their own through TweenColor, which runs the callback at the end.
 */
#include "game/loop/CrossfadeBehaviour.h"

#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tween.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Image.h"

namespace Game::Scripts::Behaviours::Transitions {

platform::Image* CrossfadeBehaviour::ImageOnce() {
    // The lookup happens once, even if it finds nothing, so the open colour is taken before a fade
    // changes the image. Read during a fade, it would be partly transparent and the screen would
    // no longer be fully covered.
    if (!_imageLooked) {
        _imageLooked = true;
        _image = gameObject().GetComponent<platform::Image>();
        if (platform::Image* image = _image.Get()) {
            _openColor = image->color();
            _closeColor = _openColor;
            _closeColor.a = 0;
        }
    }
    return _image.Get();
}

void CrossfadeBehaviour::KillRunningTweens() {
    platform::Image* image = ImageOnce();
    // Completing a running fade-out deactivates the overlay and runs its callback at once.
    if (image && platform::Tweens::IsTweening(image)) platform::Tweens::Kill(image, true);
}

void CrossfadeBehaviour::TweenColor(platform::Color to, float duration, std::function<void()> onComplete) {
    platform::Image* image = ImageOnce();
    if (!image) {
        platform::Log::Error("CrossfadeBehaviour needs an Image on " + gameObject().Name());
        // The callback still runs without an image, so a caller waiting for the fade can go on.
        if (onComplete) onComplete();
        return;
    }
    platform::Ref<platform::Image> ref = image;
    platform::Tween::To<platform::Color>([ref] { return ref ? ref->color() : platform::Color{}; },
                                         [ref](platform::Color c) {
                                             if (ref) ref->SetColor(c);
                                         },
                                         to, duration)
        .SetEase(platform::Ease::Linear)
        .SetUpdate(true)
        .SetTarget(image)
        .SetLink(image->LifeToken())
        .OnComplete(std::move(onComplete));
}

void CrossfadeBehaviour::BeginTransition(std::function<void()> transitionActiveCallback) {
    platform::Log::Info("Begin TRANSITION");
    KillRunningTweens();
    if (platform::Image* image = ImageOnce()) image->SetColor(_closeColor);
    // Set before the object is activated, since activation may run OnCreate, which would hide the
    // overlay again.
    _triggered = true;
    gameObject().SetActive(true);
    TweenColor(_openColor, CrossfadeIn, std::move(transitionActiveCallback));
}

void CrossfadeBehaviour::EndTransition(std::function<void()> transitionCompleteCallback) {
    platform::Log::Info("End TRANSITION");
    KillRunningTweens();
    platform::Image* image = ImageOnce();
    // Scales the fade-out by the alpha left: 1 takes the full 0.35 seconds, 0.8 takes 0.28, and a
    // clear image takes none.
    float alpha = image ? image->color().a : 0.0f;
    platform::Ref<platform::GameObject> overlay = &gameObject();
    TweenColor(_closeColor, CrossfadeOut * alpha, [overlay, callback = std::move(transitionCompleteCallback)] {
        if (overlay) overlay->SetActive(false);
        if (callback) callback();
    });
}

void CrossfadeBehaviour::OnCreate() {
    // A transition begun before this component's creation keeps the overlay shown.
    if (!_triggered) gameObject().SetActive(false);
    if (!_instance) {
        _instance = this;
    } else if (_instance.Get() != this) {
        // The first overlay created stays the instance; a later one removes its whole object.
        platform::GameObject::Destroy(&gameObject());
    }
}

}  // namespace Game::Scripts::Behaviours::Transitions
