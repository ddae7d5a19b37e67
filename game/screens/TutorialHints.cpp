/*
 * Gives each kind of hint its own hand motion on top of TutorialBase, which shows the object,
 * stores the completion and ends the hint. The motions loop without end, so something must kill
 * them: the base does so through the hand as tween target when the hint finishes.
 */
#include "game/screens/TutorialHints.h"

#include "platform/scene/GameObject.h"

#include "game/characters/InputController.h"
#include "platform/scene/Engine.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/UiTweens.h"

namespace Game::Scripts::Tutorials {

void TapTutorial::Animate(std::function<void()> onComplete, const std::string& text, float speedMultiplier) {
    TutorialBase::Animate(std::move(onComplete), text, 1.0f);
    platform::RectTransform* hand = HandImage.Get();
    if (!hand) return;
    // A tween left from an earlier play would overwrite the scale reset below.
    platform::Tweens::Kill(hand);
    hand->transform().SetLocalScale(_initialScale);
    // Zero or negative speeds count as 1, which also avoids dividing by zero. A speed of 2 makes
    // each half of the pulse 0.6 / 2 = 0.3 seconds.
    const float speed = speedMultiplier > 0 ? speedMultiplier : 1.0f;
    platform::DOScale(*hand, _initialScale * 0.8f, 0.6f / speed)
        .SetEase(platform::Ease::Linear)
        .SetLoops(-1, platform::LoopType::Yoyo);
}

void DragTutorial::Animate(std::function<void()> onComplete, const std::string& text, float speedMultiplier) {
    platform::RectTransform* hand = HandImage.Get();
    std::vector<platform::Vector3> points;
    for (auto& ref : _pathTransforms)
        if (auto* go = ref.Get()) points.push_back(go->transform().Position());
    // The hand is moved before the base activates the object, so it does not appear at its old
    // place first.
    if (hand) {
        platform::Tweens::Kill(hand);
        if (!points.empty()) hand->transform().SetPosition(points.front());
    }
    TutorialBase::Animate(std::move(onComplete), text, 1.0f);
    // One point leaves the hand resting there; a path needs two.
    if (!hand || points.size() < 2) return;
    platform::Transform* t = &hand->transform();
    platform::Tween::ToPath([t] { return t->Position(); }, [t](platform::Vector3 p) { t->SetPosition(p); }, points,
                            1.0f)
        .SetEase(platform::Ease::Linear)
        .SetLoops(-1, platform::LoopType::Restart)
        .SetUpdate(true)
        .SetTarget(hand)
        .SetLink(hand->gameObject().LifeToken());
}

void HoldTutorial::Animate(std::function<void()> onComplete, const std::string& text, float speedMultiplier) {
    TutorialBase::Animate(std::move(onComplete), text, 1.0f);
    platform::RectTransform* hand = HandImage.Get();
    if (hand) hand->transform().SetLocalScale(_initialScale);

    platform::Engine* engine = platform::Engine::Current();
    // Subscribes only when the scene has an InputController. This comes before the hand and marker
    // check, so a press ends the hint even if either is missing.
    if (engine && engine->scene().FindFirst<Helpers::InputController>()) {
        platform::Ref<HoldTutorial> self = this;
        _pointerConnection = Helpers::InputController::PointerDown.Subscribe([self](platform::Vector2) {
            auto* hint = self.Get();
            if (!hint) return;
            hint->_pointerConnection.Disconnect();
            hint->OnFinish();
            if (auto* h = hint->HandImage.Get()) h->transform().SetLocalScale(hint->_initialScale);
        });
    }

    platform::RectTransform* point = holdPoint.Get();
    if (!hand || !point) return;
    const float d = 1.0f / (speedMultiplier > 0 ? speedMultiplier : 1.0f);
    _sequence.Kill();
    // At speed 1 a cycle lasts 0.9 + 0.9 + 0.5 + 0.6 = 2.9 seconds. The pause is not scaled, so
    // speed 2 gives 0.45 + 0.45 + 0.5 + 0.3 = 1.7.
    _sequence = platform::Sequence::Create()
                    .Append(platform::DOScale(*hand, _initialScale * 0.9f, 0.9f * d).SetEase(platform::Ease::Linear))
                    .Append(platform::DOScale(*point, _initialScale * 1.5f, 0.9f * d).SetEase(platform::Ease::Linear))
                    .AppendInterval(0.5f)
                    .Append(platform::DOScale(*hand, _initialScale, 0.6f * d).SetEase(platform::Ease::Linear))
                    .Join(platform::DOScale(*point, _initialScale, 0.6f * d).SetEase(platform::Ease::Linear))
                    .SetLoops(-1, platform::LoopType::Restart)
                    .SetTarget(hand)
                    .SetLink(gameObject().LifeToken());
}

void HoldTutorial::OnDestroyed() {
    _pointerConnection.Disconnect();
    _sequence.Kill();
}

}  // namespace Game::Scripts::Tutorials
