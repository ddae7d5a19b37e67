/*
 * Ties a label and a coin container to two events, a changed balance and refused funds, from
 * OnBegin until OnDestroyed. The container changes sides only when a caller asks for it.
 */
#pragma once

#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Text.h"

namespace Game::ZephyrTemplates::UI {

enum class CoinBarPos { None = 0, CoinBarLeft = 1, CoinBarRight = 2 };

// The coin counter: follows the player's balance by counting up or down to it, and shakes when
// a purchase is refused.
class CurrencyElement : public platform::Component {
public:
    // Scene data.
    platform::Ref<platform::Text> _currencyText;
    platform::Ref<platform::GameObject> _coinContainer;
    // Markers whose world positions the container takes after its slide.
    platform::Ref<platform::GameObject> _tweenLeftParent, _tweenRightParent;

    int CurrentCoin() const { return _currentCoin; }
    CoinBarPos BarPos() const { return _coinBarPos; }

    void ShakeElement();
    void TweenLeftCoinView();
    void TweenRightCoinView();

    void OnBegin() override;
    void OnDestroyed() override;
    std::string TypeName() const override { return "CurrencyElement"; }

private:
    void OnCurrencyChanged();
    void Show(int amount);
    void Slide(CoinBarPos side, float dx, platform::Ease ease, const platform::Ref<platform::GameObject>& parent);

    // Side last slid to; asking for it again does nothing.
    CoinBarPos _coinBarPos = CoinBarPos::None;
    // Where the next count starts; brought up to the balance one second after a change.
    int _currentCoin = 0;
    platform::Tween _countTween;
    platform::ScopedConnection _currencyConnection;
    platform::ScopedConnection _fundsConnection;
};

}  // namespace Game::ZephyrTemplates::UI
