#pragma once

#include <memory>
#include <string>

#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/math/Vector.h"
#include "platform/scene/Component.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace CpiTemplate::ZephyrFakeLeaderboard {

// One row of the leaderboard: rank, flag and name. Rows scroll down as a conveyor belt and
// re-enter at the top when they pass the lower bound.
class LeaderboardCompetitorElement : public platform::Component {
public:
    platform::Event<LeaderboardCompetitorElement*> SentToTop;

    // Scene data.
    platform::Ref<platform::Text> _playerNameText, _playerPositionText;
    platform::Ref<platform::Image> _background, _outerFrame, _countryFlag;
    platform::Ref<platform::RectTransform> _selfRectTransform;
    std::shared_ptr<platform::Sprite> _outerFrameForFirstPosition, _outerFrameForNonFirstPosition;

    int Position() const { return _position; }
    bool IsPlayer() const { return _isPlayer; }
    bool IsMoving() const { return _isMoving; }
    bool IsMasked() const { return _masked; }
    const std::string& ShownName() const { return _name; }

    // Counts the shown rank to newPosition over `duration` seconds.
    void UpdatePosition(int newPosition, float duration);
    void SetIsPlayer(bool isPlayer);
    void SetElementMask(bool isOpen);
    void SetData(const std::string& competitorName, int competitorPosition,
                 std::shared_ptr<platform::Sprite> competitorFlag);
    void SetOuterFrame(bool isFirstPosition);
    // Changes the rank held without showing it.
    void ShiftPosition(int delta) { _position += delta; }
    // Back to the anchored position recorded at creation, not moving.
    void Reset();
    void StartMoving(float moveAmount, float duration, float lowerBoundYAxisPosition, float upperBoundYAxisPosition);

    void OnCreate() override;
    void OnFrame() override;
    void OnDestroyed() override;
    std::string TypeName() const override { return "LeaderboardCompetitorElement"; }

private:
    void SetShownPosition(int position);
    void ApplyMask();
    platform::RectTransform* Rect();

    int _position = 0;
    bool _isPlayer = false;
    bool _masked = true;
    std::string _name;
    platform::Vector2 _initialAnchorPosition;
    bool _isMoving = false;
    float _lowerBoundYAxisPosition = 0, _upperBoundYAxisPosition = 0;
    float _moveSpeed = 0;
    float _targetedMoveTime = 0, _totalMoveTime = 0;
    platform::Tween _positionTween;
};

}  // namespace CpiTemplate::ZephyrFakeLeaderboard
