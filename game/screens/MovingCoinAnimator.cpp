/*
 * Sends each coin through two tweens: a staggered move to a random point nearby, then a flight to
 * the target, where Arrive hides the coin and reports it. Move stops and resets the coins first,
 * so it can be called again while some are still flying.
 */
#include "game/screens/MovingCoinAnimator.h"

#include "platform/scene/GameObject.h"

#include "platform/core/Random.h"
#include "platform/scene/TransformTweens.h"
#include "platform/tween/Tweens.h"

namespace Game::ZephyrTemplates::UI {

void MovingCoinAnimator::OnBegin() {
    for (auto& coin : _coins)
        if (auto* go = coin.Get()) go->SetActive(false);
}

void MovingCoinAnimator::SetTargetPosition(platform::GameObject& target) {
    if (auto* own = _targetPosition.Get()) own->transform().SetPosition(target.transform().Position());
}

// The callbacks belong to the first and last list entries. An unset entry gets no tween and never
// arrives, so its callback does not run.
void MovingCoinAnimator::Move(std::function<void()> onFirstCoinCollected, std::function<void()> onLastCoinCollected) {
    for (auto& coin : _coins)
        if (auto* go = coin.Get()) {
            // Stopped before the reset, or the old tween would go on pulling the coin away from
            // its start.
            platform::Tweens::Kill(&go->transform());
            go->transform().SetLocalPosition({0, 0, 0});
            go->transform().SetLocalScale({1, 1, 1});
        }
    _firstCoinCollected = std::move(onFirstCoinCollected);
    _lastCoinCollected = std::move(onLastCoinCollected);

    platform::Ref<MovingCoinAnimator> self = this;
    CoinsBurst.Raise();
    for (size_t i = 0; i < _coins.size(); ++i) {
        platform::GameObject* go = _coins[i].Get();
        if (!go) continue;
        go->SetActive(true);
        platform::Vector3 burst{static_cast<float>(platform::Random::Range(-150, 150)),
                                static_cast<float>(platform::Random::Range(-150, 150)), 0};
        platform::Transform* coin = &go->transform();
        // The delay grows by 0.05 s per coin: coin 0 waits 0.05 s and coin 3 waits 0.2 s. The
        // other times are equal, which keeps the arrivals in list order.
        platform::DOLocalMove(*coin, burst, BurstTime)
            .SetDelay(BurstStagger * static_cast<float>(i + 1))
            .OnComplete([self, coin, i] {
                MovingCoinAnimator* animator = self.Get();
                if (!animator) return;
                animator->duration = FlightTime;
                // Read when the burst ends, so a target moved since the call to Move still counts.
                // Without a target object the offset alone is the world position.
                platform::Vector3 target = animator->_targetPositionOffset;
                if (auto* t = animator->_targetPosition.Get()) target = target + t->transform().Position();
                platform::DOMove(*coin, target, FlightTime)
                    .SetDelay(FlightDelay)
                    .SetEase(platform::Ease::InSine)
                    .OnComplete([self, i] {
                        if (auto* a = self.Get()) a->Arrive(i);
                    });
            });
    }
}

void MovingCoinAnimator::Arrive(size_t index) {
    if (platform::GameObject* go = _coins[index].Get()) {
        // Hidden before the event and the actions run, because a Move started by one of them shows
        // the coin again.
        go->SetActive(false);
        platform::Tweens::Kill(&go->transform());
    }
    CoinArrived.Raise(index);
    // Copies: an action may start the next Move.
    if (index == 0)
        if (auto first = _firstCoinCollected) first();
    if (index + 1 == _coins.size())
        if (auto last = _lastCoinCollected) last();
}

}  // namespace Game::ZephyrTemplates::UI
