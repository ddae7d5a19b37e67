/*
 * Turns a league state into a set of visible badge images, by hiding all four and then showing
 * those the state needs, so nothing from the previous state stays on.
 */
#include "game/screens/LeaderboardLeagueIndicatorElement.h"

#include "platform/scene/GameObject.h"

namespace CpiTemplate::ZephyrFakeLeaderboard {

namespace {
// An unset image reference is skipped, so a badge may lack some of its four parts.
void Show(const platform::Ref<platform::Image>& image, bool on) {
    if (auto* i = image.Get()) i->gameObject().SetActive(on);
}
}  // namespace

void LeaderboardLeagueIndicatorElement::SetState(LeagueIndicatorState state) {
    _state = state;
    Show(_background, false);
    Show(_outerFrame, false);
    Show(_disabledCupImage, false);
    Show(_enabledCupImage, false);
    switch (state) {
        case LeagueIndicatorState::Locked:
            Show(_disabledCupImage, true);
            break;
        case LeagueIndicatorState::Current:
            Show(_background, true);
            Show(_enabledCupImage, true);
            Show(_outerFrame, true);
            break;
        case LeagueIndicatorState::Passed:
            Show(_enabledCupImage, true);
            break;
    }
}

}  // namespace CpiTemplate::ZephyrFakeLeaderboard
