#pragma once

#include "game/core/GamePhaseType.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/scene/Component.h"

namespace platform {
class BoxCollider;
}

namespace CpiTemplate::Game::Scripts::Behaviours {

// Arms the finish line's trigger only while the race runs.
class FinishBehaviour : public platform::Component {
public:
    // The finish trigger; the BoxCollider on the same object when none is set.
    platform::Ref<platform::BoxCollider> _boxCollider;

    void OnCreate() override;
    std::string TypeName() const override { return "FinishBehaviour"; }

private:
    void OnGamePhaseChanged(GamePhaseType phase);

    platform::ScopedConnection _phaseConnection;
};

}  // namespace CpiTemplate::Game::Scripts::Behaviours
