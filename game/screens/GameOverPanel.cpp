/*
 * Runs the level-end screen from the result shown to the coins paid. Open fills the panel from its
 * request, running InitializePanel the first time only and UpdatePanel on each accepted request;
 * the top area then drops in, OnTopAreaLanded grows the elements gathered by Shrink, and their
 * completion unlocks the buttons. Claim or reject leads to ExitWithPayout, which adds the coins
 * and calls the request's OnCompleted. _resultEarnedAmount links the halves: the gauge writes it
 * and the payout reads it. OnClosed puts scales and position back so the next opening can play
 * again.
 */
#include "game/screens/GameOverPanel.h"

#include "platform/scene/GameObject.h"

#include <string>

#include "game/data/PlayerData.h"
#include "game/screens/KiloFormatter.h"
#include "game/screens/LeaderboardTableElement.h"
#include "game/screens/MovingCoinAnimator.h"
#include "game/trace/Trace.h"
#include "kit/runtime/coroutines/CoroutineController.h"
#include "platform/core/Random.h"
#include "platform/math/Saturating.h"
#include "platform/scene/TransformTweens.h"
#include "platform/tween/DOVirtual.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/UiTweens.h"

namespace Game::ZephyrTemplates::UI {

using Game::Scripts::GameOverPanelParams;
using Game::Scripts::Models::PlayerData;

namespace {
void Interactable(const platform::Ref<platform::Button>& button, bool on) {
    if (auto* b = button.Get()) b->SetInteractable(on);
}
void Shown(const platform::Ref<platform::Button>& button, bool on) {
    if (auto* b = button.Get()) b->gameObject().SetActive(on);
}
}  // namespace

// Sets number and label together, so the payout takes the amount last shown here.
void GameOverPanel::SetResultEarnedAmount(int amount) {
    _resultEarnedAmount = amount;
    if (auto* t = _multipliedAmountText.Get()) t->SetText(KiloFormatter::KiloFormat(amount));
}

void GameOverPanel::UpdateEarnedAmount(int amount) { SetResultEarnedAmount(amount); }

// A request that is null or of another type returns before the base Open, so the panel does not
// open.
void GameOverPanel::Open(std::shared_ptr<ZephyrNavigation::PanelParams> params) {
    auto request = std::dynamic_pointer_cast<GameOverPanelParams>(params);
    if (!request) {
        _log.Debug("Panel params required for opening the GameOverPanel.");
        return;
    }
    // -1 asks for a random reward in steps of 10: a draw of 137 gives 1370. It is written into the
    // request itself, so whoever shares the request sees the same amount.
    if (request->EarnedCoin == -1) request->EarnedCoin = platform::Random::Range(100, 200) * 10;
    _params = request;
    // Must precede UpdatePanel, which uses the claim button and the amount text chosen there.
    if (_isFirstOpen) {
        _isFirstOpen = false;
        InitializePanel();
    }
    UpdatePanel();
    PanelView::Open(std::move(params));
}

// Hides a rect by zero scale and remembers it, for OnTopAreaLanded to grow and OnClosed to hide
// again; null is ignored.
void GameOverPanel::Shrink(platform::RectTransform* rect) {
    if (!rect) return;
    rect->transform().SetLocalScale({0, 0, 0});
    _shrinkedElements.emplace_back(rect);
}

void GameOverPanel::InitializePanel() {
    platform::Ref<GameOverPanel> self = this;
    _claimButton = _adsAvailable ? _uiGroupWithAd.ClaimButton : _uiGroupWithNoAd.ClaimButton;
    if (auto* claim = _claimButton.Get()) {
        _buttonConnections.emplace_back(claim->onClick.Subscribe([self] {
            auto* panel = self.Get();
            if (!panel) return;
            if (panel->_adsAvailable)
                panel->RequestRewardedVideo();
            else
                panel->OnClaimButtonClicked();
        }));
        Shrink(&platform::RectTransform::Of(claim->gameObject()));
    }

    if (auto* reject = _rejectButton.Get()) {
        reject->gameObject().SetActive(_adsAvailable);
        if (_adsAvailable) {
            _buttonConnections.emplace_back(reject->onClick.Subscribe([self] {
                if (auto* panel = self.Get()) panel->OnRejectButtonClicked();
            }));
            // Kept out of the shrunk list: it grows on its own, 2 s after the first opening, and
            // OnClosed does not shrink it, so this entrance plays just once.
            auto& rect = platform::RectTransform::Of(reject->gameObject());
            rect.transform().SetLocalScale({0, 0, 0});
            platform::DOScale(rect, {1, 1, 1}, 0.25f).SetDelay(2.0f);
        }
    }

    if (_adsAvailable) {
        Shrink(_uiGroupWithAd.MultiplierArea.Get());
        Shrink(_uiGroupWithAd.EarnedAmountArea.Get());
        if (auto* go = _uiGroupWithAd.GroupMainObject.Get()) go->SetActive(true);
        if (auto* go = _uiGroupWithNoAd.GroupMainObject.Get()) go->SetActive(false);
    } else {
        Shrink(_uiGroupWithNoAd.EarnedAmountArea.Get());
        if (auto* go = _uiGroupWithNoAd.GroupMainObject.Get()) go->SetActive(true);
        if (auto* go = _uiGroupWithAd.GroupMainObject.Get()) go->SetActive(false);
    }

    Shrink(_currencyElement.Get());
    _earnedAmountText = _adsAvailable ? _uiGroupWithAd.EarnedAmountText : _uiGroupWithNoAd.EarnedAmountText;

    if (_adsAvailable)
        for (auto& field : _multiplierFields)
            if (auto* text = field.FieldText.Get()) text->SetText("x" + std::to_string(field.MultiplierValue));

    if (auto* message = _levelCompleteMessage.Get()) Shrink(&platform::RectTransform::Of(message->gameObject()));

    if (_isLeaderboardActive && _leaderboardTableElement.Get()) {
        auto* table = _leaderboardTableElement.Get();
        platform::RectTransform::Of(table->gameObject()).SetAnchoredPosition({0, _adsAvailable ? 165.0f : 50.0f});
        table->gameObject().SetActive(true);
        if (auto* area = _emojiArea.Get()) area->gameObject().SetActive(false);
        table->Initialize();
    } else if (auto* area = _emojiArea.Get()) {
        area->SetAnchoredPosition({0, _adsAvailable ? 150.0f : 50.0f});
        area->gameObject().SetActive(true);
        if (auto* table = _leaderboardTableElement.Get()) table->gameObject().SetActive(false);
        Shrink(area);
    }
}

void GameOverPanel::UpdatePanel() {
    // Buttons stay locked until the growth after the drop has finished, so no claim can come in
    // while the panel is still moving.
    DisableInteraction();
    if (auto* t = _earnedAmountText.Get()) t->SetText("+" + std::to_string(_params->EarnedCoin));
    SetResultEarnedAmount(_params->EarnedCoin);

    if (auto* message = _levelCompleteMessage.Get())
        message->SetText(_params->IsSuccess
                             ? "LEVEL " + std::to_string(PlayerData::Instance().PlayerLevel()) + "\nCOMPLETED!"
                             : std::string("TRY\nAGAIN"));

    if (_adsAvailable) StartGauge();

    if (_isLeaderboardActive && _leaderboardTableElement.Get()) {
        _leaderboardTableElement->UpdateLeaderboard();
    } else {
        if (auto* glow = _emojiBackground.Get()) {
            glow->SetActive(_params->IsSuccess);
            _emojiTween.Kill();
            if (_params->IsSuccess) {
                glow->transform().SetLocalRotation(platform::Quaternion::identity());
                platform::Transform* t = &glow->transform();
                _emojiTween =
                    platform::DOVirtual::Float(
                        0, 360, 5.75f, [t](float z) { t->SetLocalRotation(platform::Quaternion::Euler(0, 0, z)); })
                        .SetEase(platform::Ease::Linear)
                        .SetLoops(-1, platform::LoopType::Restart)
                        .SetLink(glow->LifeToken());
            }
        }
        if (auto* emoji = _emojiImage.Get()) emoji->SetSprite(_params->IsSuccess ? _victoryEmoji : _defeatEmoji);
    }

    // ExitWithPayout hid these, so each opening has to show them again.
    if (auto* area = _uiGroupWithAd.MultiplierArea.Get(); area && _adsAvailable) area->gameObject().SetActive(true);
    Shown(_claimButton, true);
    if (_adsAvailable) Shown(_rejectButton, true);

    if (auto* top = _topArea.Get()) {
        _dropTween.Kill();
        platform::Ref<GameOverPanel> self = this;
        _dropTween =
            platform::DOAnchorPosY(*top, 0, TopPanelDropTime).SetEase(platform::Ease::InExpo).OnComplete([self] {
                if (auto* panel = self.Get()) panel->OnTopAreaLanded();
            });
    } else {
        OnTopAreaLanded();
    }
}

void GameOverPanel::OnTopAreaLanded() {
    if (_isLeaderboardActive)
        if (auto* table = _leaderboardTableElement.Get()) table->PlayUpdateAnimation();
    platform::Ref<GameOverPanel> self = this;
    // Each growth calls EnableInteraction when done; the repeats do not stack up gauge tweens
    // because StartGauge first ends the running one. With no live element in the list, nothing
    // here would unlock the buttons.
    for (auto& ref : _shrinkedElements)
        if (auto* rect = ref.Get())
            platform::DOScale(*rect, {1, 1, 1}, ShrinkElementsExpansionTime)
                .SetEase(platform::Ease::OutExpo)
                .OnComplete([self] {
                    if (auto* panel = self.Get()) panel->EnableInteraction();
                });
    OnOpened();
}

void GameOverPanel::DisableInteraction() {
    // Stopping the gauge also freezes the amount, as OnGaugeMoved would go on rewriting it.
    StopGauge();
    Interactable(_claimButton, false);
    Interactable(_rejectButton, false);
}

void GameOverPanel::EnableInteraction() {
    Interactable(_claimButton, true);
    Interactable(_rejectButton, true);
    if (_adsAvailable) StartGauge();
}

void GameOverPanel::StopGauge() { _gaugeTween.Kill(); }

void GameOverPanel::StartGauge() {
    StopGauge();
    auto* gauge = _uiGroupWithAd.MultiplierGauge.Get();
    auto* start = _uiGroupWithAd.MultiplierGaugeStartPos.Get();
    auto* end = _uiGroupWithAd.MultiplierGaugeEndPos.Get();
    if (!gauge || !start || !end || _multiplierFields.empty()) return;
    gauge->SetAnchoredPosition(start->anchoredPosition());
    platform::Ref<GameOverPanel> self = this;
    // Swings from start to end and back without stopping, 0.6 s each way; each update recomputes
    // the amount on offer.
    _gaugeTween = platform::DOAnchorPos(*gauge, end->anchoredPosition(), 0.6f)
                      .SetEase(platform::Ease::Linear)
                      .SetSnapping()
                      .SetLoops(-1, platform::LoopType::Yoyo)
                      .SetUpdate(true)
                      .OnUpdate([self] {
                          if (auto* panel = self.Get()) panel->OnGaugeMoved();
                      });
}

// The first field whose world x lies right of the gauge wins, so the fields must be listed from
// left to right. With fields at 100, 200 and 300 worth 2, 3 and 5, a gauge at 150 gives 3, one at
// 100 also gives 3, and one at 350 falls through to the last, 5. An empty list gives 1, and a
// missing gauge counts as x = 0.
int GameOverPanel::GaugeMultiplier() const {
    if (_multiplierFields.empty()) return 1;
    auto* gauge = _uiGroupWithAd.MultiplierGauge.Get();
    const float x = gauge ? gauge->transform().Position().x : 0.0f;
    for (const auto& field : _multiplierFields)
        if (auto* rect = field.Field.Get(); rect && rect->transform().Position().x > x) return field.MultiplierValue;
    return _multiplierFields.back().MultiplierValue;
}

void GameOverPanel::OnGaugeMoved() {
    if (!_params) return;
    // Multiplies the base reward, never the running amount, so factors do not pile up: 1200 at x3
    // is 3600, then at x2 it is 2400.
    SetResultEarnedAmount(_params->EarnedCoin * GaugeMultiplier());
}

// Counts the label only; no balance changes here and ExitWithPayout does not wait for it. A count
// already running is ended first, and an empty onComplete is allowed.
void GameOverPanel::PlayScoreAnimation(int from, int to, const std::string& prefix, std::function<void()> onComplete) {
    _scoreTween.Kill();
    platform::Ref<platform::Text> text = _earnedAmountText;
    _scoreTween = platform::DOVirtual::Int(from, to, 1.0f,
                                           [text, prefix](int value) {
                                               if (auto* t = text.Get())
                                                   t->SetText(prefix + KiloFormatter::KiloFormat(value));
                                           })
                      .SetEase(platform::Ease::OutCubic)
                      .SetUpdate(true)
                      .OnComplete([onComplete = std::move(onComplete)] {
                          if (onComplete) onComplete();
                      });
}

void GameOverPanel::RequestRewardedVideo() {
    // No advert service: a claim on the advert path neither pays nor closes (reject leaves).
}

void GameOverPanel::OnAdResulted(bool) {}

void GameOverPanel::OnClaimButtonClicked() {
    // Comes first so that the amount is fixed before it is read twice, by the count and by the
    // payout, and a second click finds the button locked.
    DisableInteraction();
    PlayScoreAnimation(_resultEarnedAmount, 0, "");
    ExitWithPayout();
}

void GameOverPanel::OnRejectButtonClicked() {
    DisableInteraction();
    // Drops the multiplier: with 1200 earned and the gauge at x3, reject pays 1200 and not 3600.
    SetResultEarnedAmount(_params ? _params->EarnedCoin : 0);
    PlayScoreAnimation(_resultEarnedAmount, 0, "");
    ExitWithPayout();
}

void GameOverPanel::ExitWithPayout() {
    if (auto* area = _uiGroupWithAd.MultiplierArea.Get()) area->gameObject().SetActive(false);
    Shown(_claimButton, false);
    Shown(_rejectButton, false);

    // Copied out of the panel, as the callbacks below can run later, when the panel may be gone or
    // opened with another request.
    const int coin = _resultEarnedAmount;
    std::shared_ptr<GameOverPanelParams> params = _params;
    auto payout = [coin] {
        PlayerData& player = PlayerData::Instance();
        // Saturating, so a balance near the int limit stops there and does not wrap to a negative
        // one.
        player.SetCurrencyAmount(platform::SaturatingAdd(player.CurrencyAmount(), coin));
        game::Trace::Write("CoinsChanged", {{"amount", coin}, {"balance", player.CurrencyAmount()}});
    };
    auto finish = [params] {
        // Waits as long as the one-second count in PlayScoreAnimation before reporting completion.
        ZephyrCoroutine::CoroutineController::DoAfterGivenTime(
            1.0f,
            [params] {
                if (params && params->OnCompleted) params->OnCompleted();
            },
            std::nullopt, false, false);
    };
    MovingCoinAnimator* coins = _movingCoin.Get();
    if (coins && !coins->_coins.empty()) {
        coins->Move(payout, finish);
    } else {
        // Nothing to fly: pay and finish at once.
        payout();
        finish();
    }
}

void GameOverPanel::OnClosed() {
    PanelView::OnClosed();
    if (_isLeaderboardActive)
        if (auto* table = _leaderboardTableElement.Get()) table->Reset();
    for (auto& ref : _shrinkedElements)
        if (auto* rect = ref.Get()) {
            // Kill before resetting, or a growth still running would scale the element up again.
            platform::Tweens::Kill(rect);
            rect->transform().SetLocalScale({0, 0, 0});
        }
    _dropTween.Kill();
    StopGauge();
    // Back to its rest height, so the next drop has a distance to fall.
    if (auto* top = _topArea.Get()) top->SetAnchoredPosition({0, TopAreaRestY});
}

void GameOverPanel::OnDestroyed() {
    _buttonConnections.clear();
    // The gauge and the glow loop without end, so they are killed here; they would not finish by
    // themselves.
    _gaugeTween.Kill();
    _scoreTween.Kill();
    _emojiTween.Kill();
    _dropTween.Kill();
}

}  // namespace Game::ZephyrTemplates::UI
