#pragma once

#include "game/core/MiniGameType.h"
#include "kit/runtime/SerializableDictionary.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace Game::Scripts::UI {

// Mini-game type to the icon object that stands for it on the map.
class MiniGameElementDictionary
    : public ZephyrUtils::SerializableDictionary::SerializableDictionary<
          CpiTemplate::Game::Scripts::Behaviours::MiniGameType, platform::Ref<platform::GameObject>> {};

// The icons of the current level's mini-game sections, shown while a canvas is selected.
class LevelInfoMapElement : public platform::Component {
public:
    // Scene data.
    MiniGameElementDictionary _miniGameElementDictionary;
    // Distance between the centres of neighbouring shown icons; the row is centred (0: icons
    // keep their authored places).
    float _iconSpacing = 0;

    void ToggleMiniGameIcon(CpiTemplate::Game::Scripts::Behaviours::MiniGameType type, bool on);
    // Each icon active exactly when the current level has its mini-game.
    void UpdateIcons();

    void OnCreate() override;
    void OnDestroyed() override;
    std::string TypeName() const override { return "LevelInfoMapElement"; }

private:
    platform::ScopedConnection _bodyPartConnection;
    platform::ScopedConnection _phaseConnection;
};

}  // namespace Game::Scripts::UI
