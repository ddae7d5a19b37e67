/*
 * Switches the finish trigger on when the race starts running and off when it finishes, following
 * the level's phase event.
 */
#include "game/loop/FinishBehaviour.h"

#include "game/loop/VyxLevelBehaviour.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/GameObject.h"

namespace CpiTemplate::Game::Scripts::Behaviours {

void FinishBehaviour::OnCreate() {
    if (!_boxCollider) _boxCollider = gameObject().GetComponent<platform::BoxCollider>();
    _phaseConnection =
        VyxLevelBehaviour::OnGamePhaseChanged.Subscribe([this](GamePhaseType phase) { OnGamePhaseChanged(phase); });
}

void FinishBehaviour::OnGamePhaseChanged(GamePhaseType phase) {
    platform::BoxCollider* collider = _boxCollider.Get();
    if (!collider) return;
    // Phases other than these two leave the collider alone, so before Running it keeps its earlier
    // state.
    if (phase == GamePhaseType::Running) collider->SetEnabled(true);
    if (phase == GamePhaseType::Finished) collider->SetEnabled(false);
}

}  // namespace CpiTemplate::Game::Scripts::Behaviours
