/*
 * Shows a random word by chaining two scale tweens: the first grows it from nothing, and its
 * completion starts the second, which waits and then shrinks it. The caller's callbacks run at the
 * start of the first and the end of the second, about 0.5 + 1 + 0.5 = 2 seconds apart.
 */
#include "game/screens/SuccessWordsElement.h"

#include "platform/scene/GameObject.h"

#include "platform/core/Random.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTweens.h"

namespace Game::ZephyrTemplates::UI {

void SuccessWordsElement::OnBegin() {
    if (auto* word = _successWord.Get()) word->gameObject().SetActive(false);
}

void SuccessWordsElement::ShootRandomWord(const std::function<void()>& onStartAction,
                                          const std::function<void()>& onCompleteAction) {
    platform::Text* word = _successWord.Get();
    // Without a label neither callback runs, so a caller must not depend on them.
    if (!word) return;
    // The index must stay below the list size: five words allow 0 to 4.
    word->SetText(
        _successWords[static_cast<size_t>(platform::Random::Range(0, static_cast<int>(_successWords.size())))]);
    auto& rect = platform::RectTransform::Of(word->gameObject());
    rect.transform().SetLocalScale({0, 0, 0});
    word->gameObject().SetActive(true);
    // Ends tweens of an earlier shot, which would otherwise fight the new one over the scale.
    platform::Tweens::Kill(&rect);
    _successWordTween.Kill();
    platform::RectTransform* r = &rect;
    platform::Ref<platform::Text> ref = word;
    _successWordTween = platform::DOScale(rect, {1, 1, 1}, 0.5f)
                            .SetEase(platform::Ease::OutBack)
                            .OnStart([onStartAction] {
                                if (onStartAction) onStartAction();
                            })
                            .OnComplete([r, ref, onCompleteAction] {
                                // The raw pointer r is only used after ref shows that the label
                                // still exists.
                                if (!ref.Get()) return;
                                platform::DOScale(*r, {0, 0, 0}, 0.5f)
                                    .SetDelay(1.0f)
                                    .SetEase(platform::Ease::InBack)
                                    .OnComplete([ref, onCompleteAction] {
                                        if (onCompleteAction) onCompleteAction();
                                        // Looked up again, as the callback may have destroyed the
                                        // label.
                                        if (auto* w = ref.Get()) w->gameObject().SetActive(false);
                                    });
                            });
}

}  // namespace Game::ZephyrTemplates::UI
