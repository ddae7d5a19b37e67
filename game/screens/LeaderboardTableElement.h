#pragma once

#include <vector>

#include "game/screens/LeaderboardCompetitorsFrame.h"
#include "game/screens/LeaderboardLeagueIndicatorElement.h"
#include "game/screens/LeagueData.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/scene/Component.h"
#include "platform/ui/Text.h"

namespace CpiTemplate::ZephyrFakeLeaderboard {

// The record's name, for use inside the table whose property is also called LeagueData.
using LeagueRecord = LeagueData;

// The league table of the game-over screen: the player climbs a ranking of invented competitors
// after every level, league after league; league and position persist in the player's data.
class LeaderboardTableElement : public platform::Component {
public:
    platform::Event<> ProgressUpdateCompleted;

    static constexpr float PlayerElementMoveMinTime = 0.5f;
    static constexpr float PlayerElementMoveMaxTime = 2.0f;

    // Scene data.
    platform::Ref<LeaderboardCompetitorsFrame> _competitorsFrame;
    std::vector<platform::Ref<LeaderboardLeagueIndicatorElement>> _leagueIndicatorElements;
    platform::Ref<platform::Text> _leagueIndicatorText;
    std::vector<LeagueRecord> _leagueData;

    const std::vector<LeagueRecord>& LeagueData() const { return _leagueData; }
    int PlayerCurrentPosition() const { return _playerCurrentPosition; }
    int ProgressAmount() const { return _progressAmount; }
    int CurrentLeagueDataIndex() const { return _currentLeagueDataIndex; }
    // Seconds of row movement for a progress: 0.5 s for one place up to 2 s for twenty or more.
    static float MovementTime(int progress);
    // The last league reached and rank 1 held.
    bool IsCompleted() const;
    // The stored league index kept within -1 .. the last league.
    int SavedLeagueIndex() const;

    void Initialize();
    void UpdateLeaderboard();
    void PlayUpdateAnimation();
    void Reset();

    void OnDestroyed() override;
    std::string TypeName() const override { return "LeaderboardTableElement"; }

private:
    void SetLeague(int index);

    int _playerCurrentPosition = 0;
    int _progressAmount = 0;
    int _currentLeagueDataIndex = 0;
    LeagueRecord _currentLeagueData;
    platform::ScopedConnection _orderingConnection;
};

}  // namespace CpiTemplate::ZephyrFakeLeaderboard
