#pragma once

#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/scene/Component.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace CpiTemplate::Game::Scripts::Behaviours {
class CharacterBehaviour;
class VyxLevelBehaviour;
}  // namespace CpiTemplate::Game::Scripts::Behaviours

namespace Game::Scripts::UI {

// The player's place in the race ("1st" ... "4th") and a marker per rival on the race bar, at
// the share of the track that rival has covered. Lives on the race bar, so it shows exactly
// while the race runs; the runners are gathered each time it shows.
class RacePositionElement : public platform::Component {
public:
    // Scene data: the place label and the rivals' markers, children of the race bar, centred on
    // it; the markers in the bots' order.
    platform::Ref<platform::Text> _positionText;
    std::vector<platform::Ref<platform::Image>> _rivalMarkers;
    // Width of the bar's track the markers travel along, centred on the bar.
    float _trackWidth = 780;

    // "1st", "2nd", "3rd", "4th", ... "11th", "12th", "13th", "21st".
    static std::string Ordinal(int place);
    // 1 + the rivals strictly ahead of the player (a tie keeps the player in front).
    static int PlayerPlace(float playerFill, const std::vector<float>& rivalFills);

    // Shows the place and puts marker i at rival i's fill (clamped to the bar).
    void Show(float playerFill, const std::vector<float>& rivalFills);
    int Place() const { return _place; }

    void OnActivated() override;
    void OnFrame() override;
    std::string TypeName() const override { return "RacePositionElement"; }

private:
    using Runner = CpiTemplate::Game::Scripts::Behaviours::CharacterBehaviour;
    void GatherRunners();
    float FillOf(const Runner& runner) const;

    platform::Ref<Runner> _player;
    std::vector<platform::Ref<Runner>> _rivals;
    platform::Ref<CpiTemplate::Game::Scripts::Behaviours::VyxLevelBehaviour> _level;
    int _place = 0;
};

}  // namespace Game::Scripts::UI
