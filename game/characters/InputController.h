#pragma once

#include <optional>
#include <string>

#include "kit/runtime/SingletonBehaviour.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/core/ProcessState.h"
#include "platform/math/Math.h"
#include "platform/routines/Routine.h"
#include "platform/ui/PointerHandlers.h"

namespace platform {
class Camera;
class GameObject;
class Image;
class Transform;
}  // namespace platform

namespace Game::Scripts::Helpers {

// Coordinate conventions of the drag events.
enum class InputType { LocalJoystick = 0, ScreenSpace = 1, ScaledScreenSpace = 2 };

// All touch input of the running game: receives the UI pointer callbacks of the full-screen
// catcher below it and turns them into static events. A drag is reported only once the finger
// has travelled 0.005 inch from where it went down.
class InputController : public ZephyrUtils::SingletonBehaviour<InputController>,
                        public platform::IPointerDownHandler,
                        public platform::IPointerUpHandler,
                        public platform::IBeginDragHandler,
                        public platform::IDragHandler,
                        public platform::IEndDragHandler {
public:
    static inline bool IsPressed = false;
    static inline platform::ResetEntry _resetPressed{[] { IsPressed = false; }};
    static inline platform::StaticEvent<bool> Pressed;
    static inline platform::StaticEvent<platform::Vector3> DragBegin;
    static inline platform::StaticEvent<platform::Vector2> PointerDown;
    static inline platform::StaticEvent<platform::Vector2, platform::Vector2> Dragging;
    static inline platform::StaticEvent<platform::Vector3> ScaledDragging;
    static inline platform::StaticEvent<platform::Vector3, platform::Vector3> DragInProgress;
    static inline platform::StaticEvent<const platform::PointerEventData&> DragEnd;
    static inline platform::StaticEvent<> PointerUp;

    static constexpr const char* WaitJoystickCoroutineKey = "WaitForJoystick";
    // Physical drag distance that confirms a drag.
    static constexpr float DragThresholdInches = 0.005f;

    ::Game::Scripts::Helpers::InputType InputType = ::Game::Scripts::Helpers::InputType::LocalJoystick;
    // The full-screen image that receives the pointer callbacks (scene data).
    platform::Ref<platform::Image> _raycastCatcher;

    void Toggle(bool on);
    void Reset();
    bool Idle() const { return _idle; }
    bool Active() const { return _active; }
    bool JoystickEnabled() const { return _joystickEnabled; }

    void OnUiPointerDown(const platform::PointerEventData& data) override;
    void OnUiPointerUp(const platform::PointerEventData& data) override;
    void OnUiBeginDrag(const platform::PointerEventData& data) override;
    void OnUiDrag(const platform::PointerEventData& data) override;
    void OnUiEndDrag(const platform::PointerEventData& data) override;

    void OnBegin() override;
    void OnDestroyed() override;
    std::string TypeName() const override { return "InputController"; }

protected:
    void OnAwake() override {}

private:
    platform::Vector2 Direction(const platform::PointerEventData& data) const;
    float CameraYaw();
    void OnJoystickWaitEnded(bool stopped, const platform::PointerEventData& data);
    static platform::Routine WaitForJoystick(platform::Ref<InputController> self);
    static void StopWaitIfRunning();

    platform::Ref<platform::Camera> _mainCamera;
    bool _active = true;
    platform::Vector2 _dragStart;
    platform::Vector2 _halfScreen;
    bool _joystickEnabled = false;
    bool _idle = false;
    std::optional<platform::PointerEventData> _cachedEvent;
    std::optional<platform::PointerEventData> _lastBeginEvent;
};

// Builds the input controller on a full-screen canvas (sorted under every other canvas) with its
// invisible catcher image; returns the controller.
InputController& CreateInputCatcher(platform::Transform* parent = nullptr, int sortingOrder = -100);

}  // namespace Game::Scripts::Helpers
