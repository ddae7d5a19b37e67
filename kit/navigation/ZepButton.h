#pragma once

#include <string>

#include "platform/ui/Button.h"

namespace ZephyrNavigation {

// A button that shrinks while pressed and clicks only on a release over it.
class ZepButton : public platform::Button {
public:
    bool isTargeted = false;
    bool isPressed = false;

    static constexpr float PressedScale = 0.9f;
    static constexpr float ScaleDuration = 0.2f;

    void OnUiPointerDown(const platform::PointerEventData& data) override;
    void OnUiPointerUp(const platform::PointerEventData& data) override;
    // The standard click does nothing: the click fires from the release instead.
    void OnUiPointerClick(const platform::PointerEventData& data) override {}
    void OnUiPointerEnter();
    void OnUiPointerExit();

    // Follows the held pointer to tell enter and exit (the event system sends neither).
    void OnFrame() override;
    std::string TypeName() const override { return "ZepButton"; }

private:
    void ExitStep();
    void TrackPointer(platform::Vector2 position);

    int _pointerId = -1;
};

}  // namespace ZephyrNavigation
