#include "game/characters/RaceLevel.h"

#include "game/loop/InGameController.h"
#include "game/loop/VyxLevelBehaviour.h"
#include "platform/core/Object.h"
#include "platform/core/ProcessState.h"

namespace CpiTemplate::Game::Scripts::Behaviours {

namespace {
struct Override {
    bool set = false;
    platform::Ref<VyxLevelBehaviour> level;
};
Override& State() {
    static Override state;
    static platform::ResetEntry reset([] { state = Override{}; });
    return state;
}
}  // namespace

VyxLevelBehaviour* RaceLevel::Current() {
    Override& state = State();
    if (state.set) return state.level.Get();
    auto* controller = ::Game::Scripts::Controllers::InGameController::Instance();
    return controller ? controller->CurrentLevel() : nullptr;
}

void RaceLevel::Set(VyxLevelBehaviour* level) {
    State().set = true;
    State().level = level;
}

void RaceLevel::Clear() {
    State().set = false;
    State().level.Reset();
}

}  // namespace CpiTemplate::Game::Scripts::Behaviours
