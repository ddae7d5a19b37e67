/*
 * Displays one leaderboard row and scrolls it downwards, wrapping it from a lower bound to an
 * upper one. StartMoving stores the bounds, speed and duration, then OnFrame advances the row
 * until the time is used up. Each wrap raises SentToTop with the row itself, so a listener can
 * relabel it. The rank count in UpdatePosition is a separate tween and runs independently of the
 * scrolling.
 */
#include "game/screens/LeaderboardCompetitorElement.h"

#include "platform/scene/GameObject.h"

#include <cmath>

#include "platform/math/Mathf.h"
#include "platform/time/Time.h"
#include "platform/tween/DOVirtual.h"

namespace CpiTemplate::ZephyrFakeLeaderboard {

// Never null: without a scene reference it falls back to the object's own RectTransform, which is
// why callers use the result untested.
platform::RectTransform* LeaderboardCompetitorElement::Rect() {
    if (auto* rt = _selfRectTransform.Get()) return rt;
    return &platform::RectTransform::Of(gameObject());
}

void LeaderboardCompetitorElement::OnCreate() {
    // Has to be read before the row first moves, since Reset restores whatever is recorded here.
    _initialAnchorPosition = Rect()->anchoredPosition();
    ApplyMask();
}

void LeaderboardCompetitorElement::OnDestroyed() { _positionTween.Kill(); }

// Keeps the held rank and the label in step. After ShiftPosition they differ until this runs
// again.
void LeaderboardCompetitorElement::SetShownPosition(int position) {
    _position = position;
    if (auto* t = _playerPositionText.Get()) t->SetText("#" + std::to_string(position));
}

void LeaderboardCompetitorElement::SetData(const std::string& competitorName, int competitorPosition,
                                           std::shared_ptr<platform::Sprite> competitorFlag) {
    SetShownPosition(competitorPosition);
    _name = competitorName;
    if (auto* t = _playerNameText.Get()) t->SetText(competitorName);
    if (auto* f = _countryFlag.Get()) f->SetSprite(std::move(competitorFlag));
}

void LeaderboardCompetitorElement::UpdatePosition(int newPosition, float duration) {
    // Stops an earlier count, so two tweens never write the rank at once. The new one starts from
    // the rank reached so far, and Position() returns in-between values until it ends.
    _positionTween.Kill();
    platform::Ref<LeaderboardCompetitorElement> self = this;
    _positionTween = platform::DOVirtual::Int(_position, newPosition, duration,
                                              [self](int value) {
                                                  if (auto* row = self.Get()) row->SetShownPosition(value);
                                              })
                         .SetEase(platform::Ease::Linear)
                         .SetLink(gameObject().LifeToken());
}

void LeaderboardCompetitorElement::SetIsPlayer(bool isPlayer) {
    SetElementMask(!isPlayer);
    _isPlayer = isPlayer;
}

void LeaderboardCompetitorElement::SetElementMask(bool isOpen) {
    _masked = isOpen;
    ApplyMask();
}

// Depends on _isPlayer, so SetIsPlayer must run first. Only the player's row shows a frame.
void LeaderboardCompetitorElement::SetOuterFrame(bool isFirstPosition) {
    platform::Image* frame = _outerFrame.Get();
    if (!frame) return;
    if (!_isPlayer) {
        frame->gameObject().SetActive(false);
        return;
    }
    frame->gameObject().SetActive(true);
    frame->SetSprite(isFirstPosition ? _outerFrameForFirstPosition : _outerFrameForNonFirstPosition);
}

// Restores place and movement state only; rank, name, flag and mask stay as they are.
void LeaderboardCompetitorElement::Reset() {
    _positionTween.Kill();
    _isMoving = false;
    _totalMoveTime = 0;
    Rect()->SetAnchoredPosition(_initialAnchorPosition);
}

void LeaderboardCompetitorElement::StartMoving(float moveAmount, float duration, float lowerBoundYAxisPosition,
                                               float upperBoundYAxisPosition) {
    _lowerBoundYAxisPosition = lowerBoundYAxisPosition;
    _upperBoundYAxisPosition = upperBoundYAxisPosition;
    _targetedMoveTime = duration;
    _totalMoveTime = 0;
    _isMoving = true;
    // For example, 300 units over 2 seconds gives 150 units per second.
    _moveSpeed = duration > 0 ? moveAmount / duration : 0;
    // _isMoving stays true in this branch, so the next OnFrame finds no time left and ends the
    // move just as it ends a timed one.
    if (duration <= 0) {
        // Nothing to spread over time: the whole distance at once.
        _moveSpeed = 0;
        platform::RectTransform* rt = Rect();
        platform::Vector2 p = rt->anchoredPosition();
        float y = p.y - moveAmount;
        const float span = _upperBoundYAxisPosition - _lowerBoundYAxisPosition;
        // The distance may exceed the belt, so this wraps one span at a time and raises the event
        // for each. With bounds -100 and 100, a row at 0 moved by 350 goes to -350, then -150,
        // then 50, with two events. The span test prevents an endless loop when the bounds are
        // equal or swapped.
        while (span > 0 && y <= _lowerBoundYAxisPosition) {
            y = _upperBoundYAxisPosition - (_lowerBoundYAxisPosition - y);
            rt->SetAnchoredPosition({0, y});
            SentToTop.Raise(this);
        }
        rt->SetAnchoredPosition({0, y});
    }
}

void LeaderboardCompetitorElement::OnFrame() {
    if (_isMoving) {
        if (_targetedMoveTime > _totalMoveTime) {
            float dt = platform::Time::deltaTime();
            // Adds the whole frame even when it passes the target. With 0.95 of 1 second used, a
            // 0.1 second frame makes 1.05, and the cut below leaves 0.05 to move.
            _totalMoveTime += dt;
            // The last frame is cut to the time left, so the total distance is exact.
            if (_totalMoveTime > _targetedMoveTime) dt -= _totalMoveTime - _targetedMoveTime;
            platform::RectTransform* rt = Rect();
            platform::Vector2 p = rt->anchoredPosition();
            float y = p.y - dt * _moveSpeed;
            rt->SetAnchoredPosition({0, y});
            // The overshoot is carried to the top, which keeps the spacing between rows: with
            // bounds -100 and 100, a y of -103 becomes 97.
            if (y <= _lowerBoundYAxisPosition) {
                rt->SetAnchoredPosition({0, _upperBoundYAxisPosition - (_lowerBoundYAxisPosition - y)});
                SentToTop.Raise(this);
            }
        } else {
            // Reached on the frame after the last step, so IsMoving() is still true during that
            // step. The row ends up masked whatever SetIsPlayer chose before.
            _isMoving = false;
            _totalMoveTime = 0;
            SetElementMask(true);
        }
    }
}

// The row window's RectMask cuts the background and the frame only while the mask is open; the
// player's row, lifted over its neighbours, draws whole.
void LeaderboardCompetitorElement::ApplyMask() {
    if (auto* background = _background.Get()) background->SetMaskable(_masked);
    if (auto* frame = _outerFrame.Get()) frame->SetMaskable(_masked);
}

}  // namespace CpiTemplate::ZephyrFakeLeaderboard
