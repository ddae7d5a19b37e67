#pragma once

#include "game/screens/LeagueData.h"
#include "platform/core/Object.h"
#include "platform/scene/Component.h"
#include "platform/ui/Image.h"

namespace CpiTemplate::ZephyrFakeLeaderboard {

// One league badge: a grey cup while locked, a gold cup once passed, framed while current.
class LeaderboardLeagueIndicatorElement : public platform::Component {
public:
    platform::Ref<platform::Image> _background, _outerFrame, _disabledCupImage, _enabledCupImage;

    LeagueIndicatorState State() const { return _state; }
    void SetState(LeagueIndicatorState state);

    std::string TypeName() const override { return "LeaderboardLeagueIndicatorElement"; }

private:
    LeagueIndicatorState _state = LeagueIndicatorState::Locked;
};

}  // namespace CpiTemplate::ZephyrFakeLeaderboard
