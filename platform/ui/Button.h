#pragma once

#include "platform/core/Event.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerHandlers.h"

namespace platform {

// A clickable element: a click is a press and a release over the same button while it is
// interactable (its own flag and every CanvasGroup above). Tints its target graphic while
// pressed or disabled.
class Button : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
public:
    struct ColorBlock {
        Color normal = Color::white();
        Color pressed{0.784f, 0.784f, 0.784f, 1.0f};
        Color disabled{0.784f, 0.784f, 0.784f, 0.5f};
    };

    bool interactable() const { return _interactable; }
    void SetInteractable(bool on);
    // Own flag, CanvasGroups above, and active and enabled.
    bool IsInteractable() const;
    bool IsPressed() const { return _pressed; }

    // The graphic tinted by the button; the Graphic on the same object unless set.
    Graphic* targetGraphic() const;
    void SetTargetGraphic(Graphic* g) { _target = g; }
    const ColorBlock& colors() const { return _colors; }
    void SetColors(const ColorBlock& c) { _colors = c; }

    Event<> onClick;
    // Raised for a click on any button, after its own onClick (the game's tap sound listens).
    static Event<Button&>& AnyClicked();

    void OnUiPointerDown(const PointerEventData& data) override;
    void OnUiPointerUp(const PointerEventData& data) override;
    void OnUiPointerClick(const PointerEventData& data) override;

    void OnFrame() override { UpdateTint(); }
    void OnActivated() override { UpdateTint(); }
    void OnDeactivated() override;
    std::string TypeName() const override { return "Button"; }

private:
    void UpdateTint();

    bool _interactable = true;
    bool _pressed = false;
    Ref<Graphic> _target;
    ColorBlock _colors;
};

}  // namespace platform
