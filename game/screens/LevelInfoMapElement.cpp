/*
 * Shows a row of icons for the mini-games of the current level. Two events drive it: a change of
 * the painted body part shows or hides the whole object, and the start of the painting phase
 * refreshes the icons. UpdateIcons first switches each icon by the level's list and then spaces
 * out the active ones.
 */
#include "game/screens/LevelInfoMapElement.h"

#include "platform/scene/GameObject.h"

#include <algorithm>
#include <vector>

#include "game/characters/RaceLevel.h"
#include "game/loop/VyxLevelBehaviour.h"
#include "game/painting/PaintingController.h"
#include "platform/ui/RectTransform.h"

namespace Game::Scripts::UI {

using CpiTemplate::Game::Scripts::Behaviours::BodyPartType;
using CpiTemplate::Game::Scripts::Behaviours::GamePhaseType;
using CpiTemplate::Game::Scripts::Behaviours::MiniGameType;
using CpiTemplate::Game::Scripts::Behaviours::RaceLevel;
using CpiTemplate::Game::Scripts::Behaviours::VyxLevelBehaviour;

void LevelInfoMapElement::OnCreate() {
    platform::Ref<LevelInfoMapElement> self = this;
    _bodyPartConnection =
        Controllers::PaintingController::OnCurrentPaintingBodyPartChanged.Subscribe([self](BodyPartType part) {
            if (auto* map = self.Get()) map->gameObject().SetActive(part != BodyPartType::None);
        });
    _phaseConnection = VyxLevelBehaviour::OnGamePhaseChanged.Subscribe([self](GamePhaseType phase) {
        if (auto* map = self.Get(); map && phase == GamePhaseType::Painting) map->UpdateIcons();
    });
    // Starts hidden until a body part is selected. The subscriptions last until OnDestroyed, so
    // the event can show the object again while it is inactive.
    gameObject().SetActive(false);
    UpdateIcons();
}

void LevelInfoMapElement::OnDestroyed() {
    _bodyPartConnection.Disconnect();
    _phaseConnection.Disconnect();
}

void LevelInfoMapElement::ToggleMiniGameIcon(MiniGameType type, bool on) {
    // A type without an icon simply shows nothing.
    if (auto* icon = _miniGameElementDictionary.Find(type))
        if (platform::GameObject* go = icon->Get()) go->SetActive(on);
}

void LevelInfoMapElement::UpdateIcons() {
    // Without a current level of this type each icon is switched off.
    VyxLevelBehaviour* level = RaceLevel::CurrentAs<VyxLevelBehaviour>();
    for (const auto& [type, icon] : _miniGameElementDictionary) {
        bool used = level && std::find(level->MiniGameTypes.begin(), level->MiniGameTypes.end(), type) !=
                                 level->MiniGameTypes.end();
        ToggleMiniGameIcon(type, used);
    }
    if (_iconSpacing <= 0) return;
    std::vector<platform::GameObject*> shown;
    // Only active icons take a place in the row, so unused ones leave no gap.
    for (const auto& [type, icon] : _miniGameElementDictionary)
        if (platform::GameObject* go = icon.Get(); go && go->ActiveSelf()) shown.push_back(go);
    // Half the row's width left of the centre: three icons with a spacing of 100 start at -100 and
    // land on -100, 0 and 100. The empty check keeps the unsigned size() - 1 from wrapping around.
    const float start = -0.5f * _iconSpacing * static_cast<float>(shown.empty() ? 0 : shown.size() - 1);
    for (size_t i = 0; i < shown.size(); ++i) {
        auto& rect = platform::RectTransform::Of(*shown[i]);
        rect.SetAnchoredPosition({start + _iconSpacing * static_cast<float>(i), rect.anchoredPosition().y});
    }
}

}  // namespace Game::Scripts::UI
