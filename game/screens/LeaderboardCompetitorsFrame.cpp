/*
 * Animates the player's climb through a leaderboard whose rows are reused as a belt.
 * UpdateProgress stores the time and the number of ranks gained, and fills the rows with the
 * standings before the climb. ReorderCompetitors then enlarges the player's row, scrolls the
 * others down while its rank counts, shrinks it and raises OrderingCompleted. Rows that wrap come
 * back through OnSentToTop for a new name and rank. UpdateProgress must come first, because it
 * chooses the player's row.
 */
#include "game/screens/LeaderboardCompetitorsFrame.h"

#include "platform/scene/GameObject.h"

#include <algorithm>

#include "platform/ui/UiTweens.h"

namespace CpiTemplate::ZephyrFakeLeaderboard {

void LeaderboardCompetitorsFrame::OnCreate() {
    // The handlers hold a Ref instead of this, so a row that outlives the frame does not call into
    // a dead object.
    platform::Ref<LeaderboardCompetitorsFrame> self = this;
    for (auto& ref : _competitorElements)
        if (auto* row = ref.Get())
            _rowConnections.emplace_back(row->SentToTop.Subscribe([self](LeaderboardCompetitorElement* wrapped) {
                if (auto* frame = self.Get()) frame->OnSentToTop(wrapped);
            }));
}

void LeaderboardCompetitorsFrame::OnDestroyed() {
    _rowConnections.clear();
    _sequence.Kill();
}

float LeaderboardCompetitorsFrame::MovementAmount() const {
    if (_competitorElements.empty()) return 0;
    // With 5 rows one rank is worth 55.5 units, so a climb of 3 moves the rows by 166.5. The test
    // above avoids dividing by zero.
    return static_cast<float>(_progressAmount) * 277.5f / static_cast<float>(RowCount());
}

// Returns 1 for rows within the climb's remainder above the player, counting cyclically, and 0 for
// the rest. With 5 rows, the player at index 2 and a climb of 1, index 1 gives 1 while 0, 3 and 4
// give 0. The player's own index also gives 1, but StartRowMoves skips that row.
int LeaderboardCompetitorsFrame::CycleMargin(int index) const {
    const int n = RowCount();
    if (n == 0) return 0;
    int d = _playerArrayPosition - index;
    if (d < 0) d += n;
    return d <= _progressAmount % n ? 1 : 0;
}

void LeaderboardCompetitorsFrame::UpdateProgress(int playerCurrentPosition, float movementTime, int progressAmount) {
    _reorderingTime = movementTime;
    _progressAmount = progressAmount;
    SetCompetitors(playerCurrentPosition, progressAmount);
}

void LeaderboardCompetitorsFrame::SetCompetitors(int position, int progress) {
    _playerNewPosition = position - progress;
    // A new rank of 1 or 2 puts the player at index 1, and 3 or worse at index 2.
    _playerArrayPosition = std::clamp(_playerNewPosition, 2, 3) - 1;
    LeaderboardDatabase* database = _database.Get();
    for (int j = 0; j < RowCount(); ++j) {
        LeaderboardCompetitorElement* row = _competitorElements[static_cast<size_t>(j)].Get();
        if (!row) continue;
        const bool isPlayer = j == _playerArrayPosition;
        if (isPlayer) {
            _playerElement = row;
            // Drawn over the rows it passes.
            row->transform().SetSiblingIndex(
                static_cast<int>(row->transform().Parent() ? row->transform().Parent()->ChildCount() - 1 : 0));
        }
        row->SetElementMask(!isPlayer);
        row->SetIsPlayer(isPlayer);
        // Must follow SetIsPlayer, which sets the flag this reads. It tests the rank after the
        // climb, so a player about to reach first place has that frame from the start.
        row->SetOuterFrame(_playerNewPosition == 1);
        // Labels show the ranks before the climb. At position 12 with a progress of 4 the player
        // sits at index 2, so five rows read 10, 11, 12, 13 and 14.
        row->SetData(database ? database->GetName(isPlayer) : std::string(isPlayer ? "YOU" : ""),
                     position + j - _playerArrayPosition, database ? database->GetFlag(isPlayer) : nullptr);
    }
}

void LeaderboardCompetitorsFrame::OnSentToTop(LeaderboardCompetitorElement* row) {
    if (!row) return;
    LeaderboardDatabase* database = _database.Get();
    // A wrapped row re-enters above the others, so its rank improves by the row count: with 5
    // rows, 14 becomes 9. The held rank already includes the shift made in StartRowMoves.
    row->SetData(database ? database->GetName(row->IsPlayer()) : std::string(), row->Position() - RowCount(),
                 database ? database->GetFlag(row->IsPlayer()) : nullptr);
}

void LeaderboardCompetitorsFrame::StartRowMoves() {
    // The player's row does not scroll; only its rank counts, over the same time the other rows
    // move.
    if (auto* player = _playerElement.Get()) player->UpdatePosition(_playerNewPosition, _reorderingTime);
    for (int k = 0; k < RowCount(); ++k) {
        LeaderboardCompetitorElement* row = _competitorElements[static_cast<size_t>(k)].Get();
        if (!row || row == _playerElement.Get()) continue;
        const int margin = CycleMargin(k);
        // The rank changes without being shown: the row shows its new label when it wraps.
        row->ShiftPosition(std::max(0, margin));
        row->StartMoving(MovementAmount() + static_cast<float>(margin) * OneUnitMovementAmount, _reorderingTime,
                         -BottomToTopTransferringGap, BottomToTopTransferringGap);
    }
}

void LeaderboardCompetitorsFrame::ReorderCompetitors() {
    LeaderboardCompetitorElement* player = _playerElement.Get();
    if (!player) return;
    // Keeps two sequences from scaling the same row. Rows already scrolling are not stopped by
    // this, since they move in their own OnFrame.
    _sequence.Kill();
    auto& rect = platform::RectTransform::Of(player->gameObject());
    const float s = CompetitorElementScaleAmount;
    platform::Ref<LeaderboardCompetitorsFrame> self = this;
    platform::Ref<LeaderboardCompetitorElement> playerRef = player;
    _sequence =
        platform::Sequence::Create()
            .Append(platform::DOScale(rect, {s, s, s}, CompetitorElementScaleTime).SetEase(platform::Ease::Linear))
            .AppendCallback([self] {
                // Run as a callback so that the rows start only once the player's row has reached
                // full size. The interval after it leaves them time to finish.
                if (auto* frame = self.Get()) frame->StartRowMoves();
            })
            .AppendInterval(_reorderingTime)
            .Append(platform::DOScale(rect, {1, 1, 1}, CompetitorElementScaleTime).SetEase(platform::Ease::Linear))
            .AppendCallback([self, playerRef] {
                auto* frame = self.Get();
                if (!frame) return;
                frame->OrderingCompleted.Raise();
                // The player's row never goes through StartMoving here, so its OnFrame does not
                // restore the mask and it has to be done at this point.
                if (auto* row = playerRef.Get()) row->SetElementMask(true);
            })
            .SetLink(gameObject().LifeToken());
}

void LeaderboardCompetitorsFrame::Reset() {
    _sequence.Kill();
    for (auto& ref : _competitorElements)
        if (auto* row = ref.Get()) {
            row->Reset();
            // A sequence killed midway can leave the player's row enlarged, and the row's own
            // Reset does not touch scale.
            row->transform().SetLocalScale({1, 1, 1});
        }
}

}  // namespace CpiTemplate::ZephyrFakeLeaderboard
