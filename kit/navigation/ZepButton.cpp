/*
 * Turns pointer presses into a scale tween and a click fired at the release. A press sets
 * isPressed and shrinks the button; the release, or the pointer leaving the bounds, runs ExitStep
 * to undo both. While a pointer id is held, OnFrame passes its position to TrackPointer, which
 * calls enter and exit.
 */
#include "kit/navigation/ZepButton.h"

#include "platform/scene/TransformTweens.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"

namespace ZephyrNavigation {

void ZepButton::OnUiPointerDown(const platform::PointerEventData& data) {
    // The press lands on the button, so the pointer is over it.
    if (!isTargeted) OnUiPointerEnter();
    _pointerId = data.pointerId;
    platform::Button::OnUiPointerDown(data);
    if (!IsInteractable()) return;
    isPressed = true;
    // The earlier tween is stopped first, so that two don't drive the same scale.
    platform::Tweens::Kill(&transform());
    platform::DOScale(transform(), PressedScale, ScaleDuration);
}

void ZepButton::OnUiPointerUp(const platform::PointerEventData& data) {
    // Tests the release position itself, as the pointer may have moved since the last frame.
    TrackPointer(data.position);
    platform::Button::OnUiPointerUp(data);
    _pointerId = -1;
    if (isPressed && isTargeted) {
        platform::Button::OnUiPointerClick(data);
        ExitStep();
    }
    // The pointer leaves with the release (a finger lifts off).
    isTargeted = false;
}

void ZepButton::OnUiPointerEnter() { isTargeted = true; }

void ZepButton::OnUiPointerExit() {
    isTargeted = false;
    ExitStep();
}

void ZepButton::ExitStep() {
    // Sliding off disarms the press, so sliding back and releasing gives no click.
    isPressed = false;
    platform::Tweens::Kill(&transform());
    platform::DOScale(transform(), 1.0f, ScaleDuration);
}

void ZepButton::TrackPointer(platform::Vector2 position) {
    const bool over = platform::RectTransform::Of(gameObject()).ContainsScreenPoint(position);
    if (over && !isTargeted) OnUiPointerEnter();
    if (!over && isTargeted) OnUiPointerExit();
}

void ZepButton::OnFrame() {
    platform::Button::OnFrame();
    if (_pointerId < 0) return;
    if (auto data = platform::EventSystem::PointerData(_pointerId)) TrackPointer(data->position);
}

}  // namespace ZephyrNavigation
