/*
 * Keeps a pressed flag from pointer callbacks, picks the tint from it and raises the click events.
 * Interactability is worked out anew on each query, and the tint is refreshed every frame, so a
 * change in a CanvasGroup above shows without any notification.
 */
#include "platform/ui/Button.h"

#include "platform/core/ProcessState.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"

namespace platform {

void Button::SetInteractable(bool on) {
    _interactable = on;
    if (!on) _pressed = false;
    UpdateTint();
}

bool Button::IsInteractable() const {
    return _interactable && IsActiveAndEnabled() && CanvasGroup::EffectOn(gameObject()).interactable;
}

Graphic* Button::targetGraphic() const {
    if (Graphic* g = _target.Get()) return g;
    return gameObject().GetComponent<Graphic>();
}

void Button::OnUiPointerDown(const PointerEventData& data) {
    if (!IsInteractable()) return;
    _pressed = true;
    UpdateTint();
}

// Not gated on interactability, so a press still ends if the button was switched off while held.
void Button::OnUiPointerUp(const PointerEventData& data) {
    _pressed = false;
    UpdateTint();
}

void Button::OnUiPointerClick(const PointerEventData& data) {
    if (!IsInteractable()) return;
    // The button may go inactive or die in its own handlers; the shared event still names it.
    Ref<Button> self = this;
    onClick.Raise();
    if (Button* button = self.Get()) AnyClicked().Raise(*button);
}

Event<Button&>& Button::AnyClicked() {
    static StaticEvent<Button&> event;
    return event;
}

// Writes the normal colour directly, since UpdateTint would choose the disabled one for an
// inactive button.
void Button::OnDeactivated() {
    _pressed = false;
    if (Graphic* g = targetGraphic()) g->SetTint(_colors.normal);
}

void Button::UpdateTint() {
    Graphic* g = targetGraphic();
    if (!g) return;
    if (!IsInteractable())
        g->SetTint(_colors.disabled);
    else
        g->SetTint(_pressed ? _colors.pressed : _colors.normal);
}

}  // namespace platform
