/*
 * Works out the player's place in the race and moves markers along the bar for the rivals.
 * Activation gathers the runners afresh from the scene; after that each frame turns their
 * positions into shares of the track through FillOf and hands them to Show. Rivals are sorted by
 * RunnerIndex, and that order pairs them with the markers and their colours.
 */
#include "game/screens/RacePositionElement.h"

#include <algorithm>

#include "game/characters/CharacterBehaviour.h"
#include "game/characters/RaceLevel.h"
#include "game/loop/VyxLevelBehaviour.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

namespace Game::Scripts::UI {

using CpiTemplate::Game::Scripts::Behaviours::RaceLevel;
using CpiTemplate::Game::Scripts::Behaviours::VyxLevelBehaviour;

std::string RacePositionElement::Ordinal(int place) {
    const int lastTwo = place % 100;
    const char* suffix = "th";
    // 11, 12 and 13 keep "th" in every hundred: 112 % 100 is 12, so it stays "112th", while 122
    // goes on to its last digit and becomes "122nd".
    if (lastTwo < 11 || lastTwo > 13) {
        if (place % 10 == 1) suffix = "st";
        if (place % 10 == 2) suffix = "nd";
        if (place % 10 == 3) suffix = "rd";
    }
    return std::to_string(place) + suffix;
}

int RacePositionElement::PlayerPlace(float playerFill, const std::vector<float>& rivalFills) {
    return 1 + static_cast<int>(
                   std::count_if(rivalFills.begin(), rivalFills.end(), [&](float f) { return f > playerFill; }));
}

void RacePositionElement::Show(float playerFill, const std::vector<float>& rivalFills) {
    const int place = PlayerPlace(playerFill, rivalFills);
    if (place != _place) {
        _place = place;
        if (auto* text = _positionText.Get()) text->SetText(Ordinal(place));
    }
    for (size_t i = 0; i < _rivalMarkers.size(); ++i) {
        platform::Image* marker = _rivalMarkers[i].Get();
        if (!marker) continue;
        // Markers without a rival are switched off; rivals beyond the last marker still count for
        // the place.
        const bool racing = i < rivalFills.size();
        marker->gameObject().SetActive(racing);
        if (!racing) continue;
        auto& rect = platform::RectTransform::Of(marker->gameObject());
        // The track is centred on the bar: with a width of 784 a fill of 0.75 gives x = 196 and a
        // fill of 0 gives -392.
        const float x = (std::clamp(rivalFills[i], 0.0f, 1.0f) - 0.5f) * _trackWidth;
        rect.SetAnchoredPosition({x, rect.anchoredPosition().y});
    }
}

void RacePositionElement::OnActivated() {
    GatherRunners();
    // PlayerPlace starts at 1, so 0 makes the next Show write the label even if the place equals
    // the last one shown.
    _place = 0;
    OnFrame();
}

void RacePositionElement::OnFrame() {
    Runner* player = _player.Get();
    if (!player || !_level) return;
    std::vector<float> rivals;
    for (auto& rival : _rivals)
        if (Runner* r = rival.Get()) rivals.push_back(FillOf(*r));
    Show(FillOf(*player), rivals);
}

void RacePositionElement::GatherRunners() {
    _player.Reset();
    _rivals.clear();
    _level = RaceLevel::CurrentAs<VyxLevelBehaviour>();
    platform::Engine* engine = platform::Engine::Current();
    if (!engine) return;
    std::vector<Runner*> rivals;
    for (Runner* runner : engine->scene().FindAll<Runner>()) {
        if (runner->IsPlayer())
            _player = runner;
        else
            rivals.push_back(runner);
    }
    // Stable, so runners with equal RunnerIndex keep the order in which the scene returned them.
    std::stable_sort(rivals.begin(), rivals.end(),
                     [](Runner* a, Runner* b) { return a->RunnerIndex < b->RunnerIndex; });
    for (Runner* r : rivals) _rivals.emplace_back(r);
    // The markers take the rivals' colours.
    for (size_t i = 0; i < _rivalMarkers.size() && i < rivals.size(); ++i)
        if (platform::Image* marker = _rivalMarkers[i].Get()) marker->SetColor(rivals[i]->BodyColor);
}

// The share of the track covered, measured as the player's race bar measures it.
float RacePositionElement::FillOf(const Runner& runner) const {
    auto* level = _level.Get();
    platform::Transform* finish = level ? level->FinishTransform() : nullptr;
    // Also keeps the division below from a zero length.
    if (!finish || level->LevelLength() <= 0) return 0;
    // Straight-line distance: 25 left on a level 100 long gives 0.75.
    return 1 - platform::Vector3::Distance(finish->Position(), runner.transform().Position()) / level->LevelLength();
}

}  // namespace Game::Scripts::UI
