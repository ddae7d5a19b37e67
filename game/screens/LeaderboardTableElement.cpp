/*
 * Keeps the player's rank and league and drives the climb in two steps. UpdateLeaderboard loads
 * the stored values, enters the next league if rank 1 was held, draws the number of places to gain
 * and hands them to the competitors frame. PlayUpdateAnimation then applies that gain, stores the
 * new rank and starts the scroll, so UpdateLeaderboard has to run first.
 */
#include "game/screens/LeaderboardTableElement.h"

#include "platform/scene/GameObject.h"

#include <algorithm>

#include "game/data/PlayerData.h"
#include "game/trace/Trace.h"
#include "platform/core/Random.h"

namespace CpiTemplate::ZephyrFakeLeaderboard {

using ::Game::Scripts::Models::PlayerData;

float LeaderboardTableElement::MovementTime(int progress) {
    // Linear between the two limits: 1 place gives 0.5 s, 20 give 2 s and 10 give 0.5 + 9 * 1.5 /
    // 19, about 1.21 s. The clamp treats a progress of 0 as 1.
    return PlayerElementMoveMinTime + static_cast<float>(std::clamp(progress, 1, 20) - 1) *
                                          (PlayerElementMoveMaxTime - PlayerElementMoveMinTime) / 19.0f;
}

int LeaderboardTableElement::SavedLeagueIndex() const {
    // -1 is "no league yet"; an index the table does not have (leagues removed since) is the last.
    return std::clamp(PlayerData::Instance().LeaderboardLeagueIndex(), -1, static_cast<int>(_leagueData.size()) - 1);
}

bool LeaderboardTableElement::IsCompleted() const {
    return SavedLeagueIndex() + 1 == static_cast<int>(_leagueData.size()) && _playerCurrentPosition == 1;
}

void LeaderboardTableElement::Initialize() {
    // Nothing to set up: the league stats always exist in the stats store.
}

void LeaderboardTableElement::UpdateLeaderboard() {
    if (_leagueData.empty()) return;
    PlayerData& player = PlayerData::Instance();
    _playerCurrentPosition = player.LeaderboardPosition();
    _currentLeagueDataIndex = SavedLeagueIndex();
    // Rank 1 with a league still ahead is a promotion: the player restarts at the new league's
    // last rank. A stored index of -1 becomes 0 here.
    if (_playerCurrentPosition == 1 && !IsCompleted()) {
        _currentLeagueDataIndex = SavedLeagueIndex() + 1;
        player.SetLeaderboardLeagueIndex(_currentLeagueDataIndex);
        _playerCurrentPosition = _leagueData[static_cast<size_t>(_currentLeagueDataIndex)].PlayerCount;
    }
    // An index of -1 with a rank other than 1 gets this far. It is played as league 0 while the
    // store keeps -1.
    _currentLeagueDataIndex = std::clamp(_currentLeagueDataIndex, 0, static_cast<int>(_leagueData.size()) - 1);
    _currentLeagueData = _leagueData[static_cast<size_t>(_currentLeagueDataIndex)];
    SetLeague(_currentLeagueDataIndex);

    int progress =
        platform::Random::Range(_currentLeagueData.MINProgressAmount, _currentLeagueData.MAXProgressAmount + 1);
    // A draw that would reach rank 1 or pass it is cut to land exactly there: from rank 5 a draw
    // of 7 becomes 4.
    if (_playerCurrentPosition - progress < 2) progress = _playerCurrentPosition - 1;
    // A stored rank below 1 (damaged data) never moves the player down.
    progress = std::max(progress, 0);
    _progressAmount = progress;
    if (auto* frame = _competitorsFrame.Get())
        frame->UpdateProgress(_playerCurrentPosition, MovementTime(progress), progress);
}

void LeaderboardTableElement::SetLeague(int index) {
    for (size_t i = 0; i < _leagueIndicatorElements.size(); ++i) {
        auto* badge = _leagueIndicatorElements[i].Get();
        const int at = static_cast<int>(i);
        // Set before the null check, so a league whose badge reference is unset still gets its
        // name shown.
        if (at == index && _leagueIndicatorText.Get())
            _leagueIndicatorText->SetText(_leagueData[static_cast<size_t>(index)].LeagueName + " LEAGUE");
        if (!badge) continue;
        badge->SetState(at < index ? LeagueIndicatorState::Passed
                                   : (at == index ? LeagueIndicatorState::Current : LeagueIndicatorState::Locked));
    }
}

void LeaderboardTableElement::PlayUpdateAnimation() {
    if (_leagueData.empty() || IsCompleted()) return;
    const int from = _playerCurrentPosition;
    _playerCurrentPosition -= _progressAmount;
    // Stored before the scroll starts, so the gained rank does not depend on the animation
    // finishing.
    PlayerData::Instance().SetLeaderboardPosition(_playerCurrentPosition);
    game::Trace::Write("LeaderboardProgress",
                       {{"league", _currentLeagueData.LeagueName}, {"from", from}, {"to", _playerCurrentPosition}});
    LeaderboardCompetitorsFrame* frame = _competitorsFrame.Get();
    if (!frame) {
        ProgressUpdateCompleted.Raise();
        return;
    }
    platform::Ref<LeaderboardTableElement> self = this;
    // Subscribed before ReorderCompetitors, so a completion raised during that call is heard too.
    // The handler disconnects before it raises, or a listener that plays the next animation would
    // lose its new connection.
    _orderingConnection = frame->OrderingCompleted.Subscribe([self] {
        auto* table = self.Get();
        if (!table) return;
        table->_orderingConnection.Disconnect();
        table->ProgressUpdateCompleted.Raise();
    });
    frame->ReorderCompetitors();
}

void LeaderboardTableElement::Reset() {
    if (auto* frame = _competitorsFrame.Get()) frame->Reset();
}

void LeaderboardTableElement::OnDestroyed() { _orderingConnection.Disconnect(); }

}  // namespace CpiTemplate::ZephyrFakeLeaderboard
