/*
 * Keeps the published level beside a reference to its owning component, so Current returns null
 * once that owner is destroyed.
 */
#include "game/characters/RaceLevel.h"

namespace CpiTemplate::Game::Scripts::Behaviours {

IRaceLevel* RaceLevel::Current() {
    const Slot& slot = _current;
    return slot.owner.Get() ? slot.level : nullptr;
}

void RaceLevel::Publish(platform::Component* owner, IRaceLevel* level) {
    _current = Slot{owner, owner ? level : nullptr};
}

void RaceLevel::Clear() { _current = Slot{}; }

}  // namespace CpiTemplate::Game::Scripts::Behaviours
