/*
 * Declares the end-of-level panel and the bundles of scene references it works on. The references
 * are public Ref handles, while the state of a run (params, earned amount, tweens and button
 * subscriptions) is private and is partly exposed through read-only accessors. Open and OnClosed
 * override the base panel's calls and OnDestroyed the component's teardown. The claim button and
 * amount text exist once in each group and once more as private handles of the panel.
 */
#pragma once

#include <memory>
#include <vector>

#include "game/loop/GameOverPanelParams.h"
#include "kit/navigation/PanelView.h"
#include "kit/runtime/ZepLog.h"
#include "platform/core/Object.h"
#include "platform/scene/GameObject.h"
#include "platform/texture/Texture2D.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace CpiTemplate::ZephyrFakeLeaderboard {
class LeaderboardTableElement;
}

namespace Game::ZephyrTemplates::UI {

// A forward declaration is enough here because the header only holds a Ref to the class. Source
// files that call into it need its full definition.
class MovingCoinAnimator;

// Elements used when rewarded adverts are available.
struct AdGroup {
    platform::Ref<platform::RectTransform> MultiplierArea, EarnedAmountArea;
    platform::Ref<platform::GameObject> GroupMainObject;
    platform::Ref<platform::Text> EarnedAmountText;
    platform::Ref<platform::Button> ClaimButton;
    platform::Ref<platform::RectTransform> MultiplierGauge, MultiplierGaugeStartPos, MultiplierGaugeEndPos;
};

// Elements used otherwise.
struct NonAdGroup {
    platform::Ref<platform::RectTransform> EarnedAmountArea;
    platform::Ref<platform::GameObject> GroupMainObject;
    platform::Ref<platform::Button> ClaimButton;
    platform::Ref<platform::Text> EarnedAmountText;
};

// Ties a rect and its label to the factor reported for it. The constructor suppresses the default
// one, so an entry must be created with all three values, and growing a vector with resize(n)
// alone won't compile.
struct MultiplierField {
    MultiplierField(platform::Ref<platform::RectTransform> field, platform::Ref<platform::Text> fieldText,
                    int multiplierValue)
        : Field(std::move(field)), FieldText(std::move(fieldText)), MultiplierValue(multiplierValue) {}
    platform::Ref<platform::RectTransform> Field;
    platform::Ref<platform::Text> FieldText;
    int MultiplierValue;
};

// The end-of-level screen: drops in, shows the reward and the outcome with the league table (or
// an emoji), pays the claimed coins with a flight to the coin counter, then reports completion.
class GameOverPanel : public ZephyrNavigation::PanelView {
public:
    using ZephyrNavigation::PanelView::Open;

    static constexpr float TopPanelDropTime = 0.35f;
    static constexpr float ShrinkElementsExpansionTime = 0.2f;
    static constexpr float TopAreaRestY = 225.0f;

    ZephyrLog::ZepLog _log{"GameOverPanel", ZephyrLog::DebugLevels::Debug};

    // Scene data.
    std::shared_ptr<platform::Sprite> _victoryEmoji, _defeatEmoji;
    // Order matters, because GaugeMultiplier() goes by the first field to the right of the gauge.
    // The entries have to run from left to right: listed the other way round, the rightmost field
    // would match first for nearly every gauge position.
    std::vector<MultiplierField> _multiplierFields;
    platform::Ref<platform::RectTransform> _topArea, _currencyElement, _emojiArea;
    platform::Ref<platform::Text> _levelCompleteMessage;
    platform::Ref<platform::GameObject> _emojiBackground;
    platform::Ref<platform::Image> _emojiImage;
    platform::Ref<MovingCoinAnimator> _movingCoin;
    platform::Ref<platform::Button> _rejectButton;
    platform::Ref<platform::Text> _multipliedAmountText;
    AdGroup _uiGroupWithAd;
    NonAdGroup _uiGroupWithNoAd;
    platform::Ref<CpiTemplate::ZephyrFakeLeaderboard::LeaderboardTableElement> _leaderboardTableElement;
    bool _isLeaderboardActive = true;
    // A plain flag: changing it notifies nothing, so code that depends on it has to read it again.
    bool _adsAvailable = false;

    // Returns a borrowed pointer that is null while the handle is empty, so test it before use.
    // ClaimButton() behaves the same way.
    CpiTemplate::ZephyrFakeLeaderboard::LeaderboardTableElement* LeaderboardTableElement() const {
        return _leaderboardTableElement.Get();
    }
    int ResultEarnedAmount() const { return _resultEarnedAmount; }
    void SetResultEarnedAmount(int amount);
    // Gives a reference to the panel's own pointer, which shows whatever the panel holds at that
    // moment. Copy the shared_ptr to keep one set of params alive.
    const std::shared_ptr<Game::Scripts::GameOverPanelParams>& CurrentParams() const { return _params; }
    platform::Button* ClaimButton() const { return _claimButton.Get(); }
    // A live view of the member, not a copy. Adding elements to the vector can invalidate
    // iterators taken from it.
    const std::vector<platform::Ref<platform::RectTransform>>& ShrinkedElements() const { return _shrinkedElements; }
    // The multiplier under the gauge now: the first field right of it, else the last field.
    int GaugeMultiplier() const;

    // Overriding one Open hides the other base overloads of that name; the using-declaration at
    // the top of the class keeps them callable.
    void Open(std::shared_ptr<ZephyrNavigation::PanelParams> params) override;
    void OnClosed() override;

    // Advert entry points; no advert service exists, so they carry no behaviour.
    void RequestRewardedVideo();
    void OnAdResulted(bool isRewardedWatched);
    void UpdateEarnedAmount(int amount);
    void OnClaimButtonClicked();
    void OnRejectButtonClicked();

    void OnDestroyed() override;
    std::string TypeName() const override { return "GameOverPanel"; }

private:
    void InitializePanel();
    void UpdatePanel();
    void Shrink(platform::RectTransform* rect);
    void DisableInteraction();
    void EnableInteraction();
    void StartGauge();
    void StopGauge();
    void OnGaugeMoved();
    void OnTopAreaLanded();
    // The callback defaults to an empty std::function. Calling an empty one throws
    // std::bad_function_call, so it has to be tested first.
    void PlayScoreAnimation(int from, int to, const std::string& prefix, std::function<void()> onComplete = {});
    void ExitWithPayout();

    std::vector<platform::Ref<platform::RectTransform>> _shrinkedElements;
    std::shared_ptr<Game::Scripts::GameOverPanelParams> _params;
    platform::Ref<platform::Text> _earnedAmountText;
    // This is the handle ClaimButton() reads. It is separate from the ClaimButton in each group,
    // so filling in the groups does not change what the accessor returns.
    platform::Ref<platform::Button> _claimButton;
    bool _isFirstOpen = true;
    int _resultEarnedAmount = 0;
    // Each animation has its own handle, so one can be stopped or replaced without touching the
    // others.
    platform::Tween _gaugeTween, _scoreTween, _emojiTween, _dropTween;
    std::vector<platform::ScopedConnection> _buttonConnections;
};

}  // namespace Game::ZephyrTemplates::UI
