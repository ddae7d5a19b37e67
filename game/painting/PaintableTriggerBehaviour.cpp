/*
 * Holds its pointer subscription between activation and deactivation, so disabling the component
 * stops canvas selection; a press that passes every early return in the handler is announced
 * through the static event.
 */
#include "game/painting/PaintableTriggerBehaviour.h"

#include "game/characters/InputController.h"
#include "game/data/PlayerData.h"
#include "game/painting/PaintableElement.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"

namespace CpiTemplate::Game::Scripts::Behaviours {

void PaintableTriggerBehaviour::OnActivated() {
    // The input controller sits on the full-screen catcher under the HUD, so a press that lands
    // on a HUD widget never reaches it.
    _pointerConnection = ::Game::Scripts::Helpers::InputController::PointerDown.Subscribe(
        [this](platform::Vector2) { OnPointerDown(); });
}

void PaintableTriggerBehaviour::OnDeactivated() { _pointerConnection.Disconnect(); }

void PaintableTriggerBehaviour::OnPointerDown() {
    platform::Camera* camera = platform::Camera::main();
    if (!camera) return;
    // The ray uses the input's current pointer position, because the subscription drops the
    // position that comes with the event.
    auto hit = platform::Physics::Raycast(camera->ScreenPointToRay(platform::Input::mousePosition()), MaxDistance,
                                          _paintableLayerMask);
    if (!hit || !hit->collider) return;
    auto* element = hit->collider->gameObject().GetComponent<PaintableElement>();
    if (!element) return;
    // A canvas with unlock level 3 ignores a press at player level 2 and accepts it from level 3
    // on.
    if (::Game::Scripts::Models::PlayerData::Instance().PlayerLevel() < element->UnlockLevel()) return;
    OnPaintableSelected.Raise(element);
}

}  // namespace CpiTemplate::Game::Scripts::Behaviours
