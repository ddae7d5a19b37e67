#pragma once

#include <vector>

#include "game/screens/LeaderboardCompetitorElement.h"
#include "game/screens/LeaderboardDatabase.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/scene/Component.h"
#include "platform/tween/Sequence.h"

namespace CpiTemplate::ZephyrFakeLeaderboard {

// The window of rows around the player and the scroll that moves the player up the ranks.
class LeaderboardCompetitorsFrame : public platform::Component {
public:
    platform::Event<> OrderingCompleted;

    static constexpr float CompetitorElementScaleAmount = 1.1f;
    static constexpr float CompetitorElementScaleTime = 0.5f;
    static constexpr float CompetitorElementHeight = 47.0f;
    static constexpr float GapBetweenCompetitorElements = 8.5f;
    static constexpr float OneUnitMovementAmount = 55.5f;
    static constexpr float BottomToTopTransferringGap = 138.75f;
    static constexpr float CompetitorElementCountAboveTheFirstPosition = 1.0f;

    // Scene data.
    platform::Ref<LeaderboardDatabase> _database;
    std::vector<platform::Ref<LeaderboardCompetitorElement>> _competitorElements;

    // progress x five pitches / rows: with five rows one place is one pitch.
    float MovementAmount() const;
    LeaderboardCompetitorElement* PlayerElement() const { return _playerElement.Get(); }
    int PlayerArrayPosition() const { return _playerArrayPosition; }
    int PlayerNewPosition() const { return _playerNewPosition; }
    float ReorderingTime() const { return _reorderingTime; }
    // 1 when the row at `index` must scroll one extra pitch to land on its new slot, else 0.
    int CycleMargin(int index) const;

    void UpdateProgress(int playerCurrentPosition, float movementTime, int progressAmount);
    void ReorderCompetitors();
    void Reset();

    void OnCreate() override;
    void OnDestroyed() override;
    std::string TypeName() const override { return "LeaderboardCompetitorsFrame"; }

private:
    void SetCompetitors(int position, int progress);
    void OnSentToTop(LeaderboardCompetitorElement* row);
    void StartRowMoves();
    int RowCount() const { return static_cast<int>(_competitorElements.size()); }

    platform::Ref<LeaderboardCompetitorElement> _playerElement;
    float _reorderingTime = 0;
    int _progressAmount = 0;
    int _playerNewPosition = 0;
    int _playerArrayPosition = 0;
    platform::Sequence _sequence;
    std::vector<platform::ScopedConnection> _rowConnections;
};

}  // namespace CpiTemplate::ZephyrFakeLeaderboard
