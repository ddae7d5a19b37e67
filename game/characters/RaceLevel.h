#pragma once

#include <concepts>

#include "game/core/GamePhaseType.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/core/ProcessState.h"
#include "platform/scene/Component.h"

namespace platform {
class Transform;
}

namespace CpiTemplate::Game::Scripts::Behaviours {

class CharacterBehaviour;

// What the runners need of the level they race on; the game loop's race level implements it.
// The events are static because runners subscribe before any level exists.
class IRaceLevel {
public:
    // The level started (raised right after the level base's own Started).
    static inline platform::StaticEvent<> LevelStarted;
    static inline platform::StaticEvent<GamePhaseType> OnGamePhaseChanged;
    static inline platform::StaticEvent<CharacterBehaviour*> SomeoneReachedFinish;

    virtual ~IRaceLevel() = default;
    virtual GamePhaseType GamePhase() const = 0;
    virtual platform::Transform* FinishTransform() const = 0;
    virtual float LevelLength() const = 0;
    // A runner entered the finish trigger; only the first one counts.
    virtual void OnSomeoneReachedFinish(CharacterBehaviour* characterBehaviour) = 0;
};

// The level being played: the game loop publishes each level it loads or is given and clears it
// when the level is disposed. It reads as none once the level's object is destroyed.
class RaceLevel {
public:
    static IRaceLevel* Current();
    // The current level as the type that implements it, for modules that know that type.
    template <typename Level>
    static Level* CurrentAs() {
        return dynamic_cast<Level*>(Current());
    }

    template <typename Level>
    requires std::derived_from<Level, platform::Component> && std::derived_from<Level, IRaceLevel>
    static void Publish(Level* level) { Publish(level, level); }
    static void Clear();

private:
    struct Slot {
        platform::Ref<platform::Component> owner;
        IRaceLevel* level = nullptr;
    };

    static void Publish(platform::Component* owner, IRaceLevel* level);

    static inline platform::StaticValue<Slot> _current;
};

}  // namespace CpiTemplate::Game::Scripts::Behaviours
