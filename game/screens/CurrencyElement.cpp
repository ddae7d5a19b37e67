/*
 * Keeps a coin label in step with the stored balance and animates its container. OnBegin shows the
 * balance at once and subscribes to two events: a changed currency stat starts a one-second count
 * in OnCurrencyChanged, and refused funds start ShakeElement. Slides to the left or right are
 * started by callers. Callbacks hold a Ref or a life token, since tweens and delayed calls can
 * outlast the objects they touch.
 */
#include "game/screens/CurrencyElement.h"

#include "platform/scene/GameObject.h"

#include "game/data/PlayerData.h"
#include "game/data/StatKeys.h"
#include "game/loop/GameController.h"
#include "game/screens/KiloFormatter.h"
#include "kit/runtime/coroutines/CoroutineController.h"
#include "kit/stats/PlayerStats.h"
#include "platform/scene/TransformTweens.h"
#include "platform/tween/DOVirtual.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/Tweens.h"

namespace Game::ZephyrTemplates::UI {

using Game::Scripts::Models::PlayerData;
using platform::Quaternion;

void CurrencyElement::OnBegin() {
    _currentCoin = PlayerData::Instance().CurrencyAmount();
    Show(_currentCoin);
    platform::Ref<CurrencyElement> self = this;
    // Without a stat table or a currency entry the label stays at the balance read above.
    if (const auto& table = Plugins::KorStats::PlayerStats::Table())
        if (auto* stat = table->Find(Game::Scripts::Models::StatKeys::CurrencyAmount))
            _currencyConnection = (*stat)->Changed.Subscribe([self] {
                if (auto* e = self.Get()) e->OnCurrencyChanged();
            });
    _fundsConnection = Game::Scripts::Controllers::GameController::InsufficientFundOccured.Subscribe([self] {
        if (auto* e = self.Get()) e->ShakeElement();
    });
}

void CurrencyElement::OnDestroyed() {
    _currencyConnection.Disconnect();
    _fundsConnection.Disconnect();
    _countTween.Kill();
}

void CurrencyElement::Show(int amount) {
    if (auto* text = _currencyText.Get()) text->SetText(KiloFormatter::KiloFormat(amount));
}

void CurrencyElement::OnCurrencyChanged() {
    const int target = PlayerData::Instance().CurrencyAmount();
    platform::Ref<CurrencyElement> self = this;
    _countTween.Kill();
    _countTween = platform::DOVirtual::Int(_currentCoin, target, 1.0f, [self](int value) {
                      if (auto* e = self.Get()) e->Show(value);
                  }).SetLink(gameObject().LifeToken());
    // The balance is read afresh instead of reusing target, so a further change within the second
    // is not overwritten by an older value.
    ZephyrCoroutine::CoroutineController::DoAfterGivenTime(1.0f, [self] {
        if (auto* e = self.Get()) e->_currentCoin = PlayerData::Instance().CurrencyAmount();
    });
}

void CurrencyElement::ShakeElement() {
    platform::GameObject* container = _coinContainer.Get();
    if (!container) return;
    platform::Transform& t = container->transform();
    platform::Tweens::Kill(&t, true);
    t.SetLocalRotation(Quaternion::identity());
    t.SetLocalRotation(Quaternion::Euler(0, 0, 5));
    platform::Transform* p = &t;
    // Each of the 3 loops restarts at +5 degrees and turns to -5 in 0.1 s, 0.3 s in all; the
    // completion then levels the container.
    platform::DOLocalRotate(t, Quaternion::Euler(0, 0, -5), 0.1f)
        .SetEase(platform::Ease::Linear)
        .SetLoops(3, platform::LoopType::Restart)
        .OnComplete([p, token = container->LifeToken()] {
            if (!token.expired()) p->SetLocalRotation(Quaternion::identity());
        });
}

void CurrencyElement::Slide(CoinBarPos side, float dx, platform::Ease ease,
                            const platform::Ref<platform::GameObject>& parent) {
    if (_coinBarPos == side) return;
    platform::GameObject* container = _coinContainer.Get();
    if (!container) return;
    // Set only once a container is known, so a call without one can be repeated later; from here
    // on the same side is ignored.
    _coinBarPos = side;
    platform::Transform& t = container->transform();
    platform::Vector3 end = t.LocalPosition();
    end.x += dx;
    platform::Ref<platform::GameObject> moved = container;
    // The offset only sets where the tween heads: from x = 100 a left slide ends at -200. 0.1 s
    // after that the container is put on the parent's world position, which decides where it
    // finally rests.
    platform::DOLocalMove(t, end, 0.75f).SetSnapping().SetEase(ease).OnComplete([target = parent, moved] {
        ZephyrCoroutine::CoroutineController::DoAfterGivenTime(0.1f, [target, moved] {
            if (auto* go = moved.Get())
                if (auto* to = target.Get()) go->transform().SetPosition(to->transform().Position());
        });
    });
}

void CurrencyElement::TweenLeftCoinView() {
    Slide(CoinBarPos::CoinBarLeft, -300.0f, platform::Ease::OutBack, _tweenLeftParent);
}

void CurrencyElement::TweenRightCoinView() {
    Slide(CoinBarPos::CoinBarRight, 300.0f, platform::Ease::InBack, _tweenRightParent);
}

}  // namespace Game::ZephyrTemplates::UI
