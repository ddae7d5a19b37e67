/*
 * Turns the UI callbacks for one finger into static input events. A begin-drag starts a keyed
 * coroutine that waits until OnUiDrag sees enough travel and sets the joystick flag; only then is
 * DragBegin raised. If the controller is inactive at that moment, the begin event is cached, and
 * the first drag handled while active raises it. Lifting the finger, toggling or destroying the
 * controller cancels a wait still in progress.
 */
#include "game/characters/InputController.h"

#include "kit/runtime/coroutines/CoroutineController.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Layers.h"
#include "platform/screen/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace Game::Scripts::Helpers {

using platform::PointerEventData;
using platform::Vector2;
using platform::Vector3;
using ZephyrCoroutine::CoroutineController;

void InputController::OnBegin() {
    _joystickEnabled = false;
    _idle = false;
    _halfScreen = {platform::Screen::width() * 0.5f, platform::Screen::height() * 0.5f};
}

// The wait is registered under a key with the coroutine controller, so it is stopped here
// explicitly.
void InputController::OnDestroyed() {
    if (CoroutineController::IsCoroutineRunning(WaitJoystickCoroutineKey))
        CoroutineController::StopCoroutine(WaitJoystickCoroutineKey);
}

// Scaled mode gives fractions of the screen, so x = 540 on a 1080 pixel wide screen gives 0.5.
// Screen mode measures from the centre stored by OnBegin, and joystick mode from the press
// position.
Vector2 InputController::Direction(const PointerEventData& data) const {
    switch (InputType) {
        case InputType::ScaledScreenSpace:
            return {data.position.x / static_cast<float>(platform::Screen::width()),
                    data.position.y / static_cast<float>(platform::Screen::height())};
        case InputType::ScreenSpace:
            return data.position - _halfScreen;
        case InputType::LocalJoystick:
            break;
    }
    return data.position - data.pressPosition;
}

// The camera is looked up again whenever the stored reference is empty. Without a camera the yaw
// is 0, which leaves drag directions unrotated.
float InputController::CameraYaw() {
    if (!_mainCamera) _mainCamera = platform::Camera::main();
    platform::Camera* camera = _mainCamera.Get();
    return camera ? camera->transform().EulerAngles().y : 0.0f;
}

void InputController::OnUiDrag(const PointerEventData& data) {
    // At 400 dpi the threshold is 2 pixels, and the finger must go beyond it. Once set, the flag
    // survives a return toward the press position.
    if (!_joystickEnabled &&
        Vector2::Distance(data.pressPosition, data.position) > platform::Screen::dpi() * DragThresholdInches)
        _joystickEnabled = true;

    // Scaled drags are raised before the threshold and active checks, so neither holds them back.
    if (InputType == InputType::ScaledScreenSpace) {
        Vector2 d = Direction(data);
        ScaledDragging.Raise(Vector3(d.x, d.y, 0));
        return;
    }
    if (InputType != InputType::ScreenSpace && !_joystickEnabled) return;
    Vector2 d = Direction(data);
    // Screen up becomes world forward before the camera yaw is applied: with yaw 0, a drag of (3,
    // 4) becomes (3, 0, 4).
    Vector3 world = platform::Quaternion::AngleAxis(CameraYaw(), Vector3::up()) * Vector3(d.x, 0, d.y);
    if (!_active) return;
    // The delayed begin goes out ahead of the drag events, and clearing it keeps it from being
    // raised twice.
    if (_cachedEvent) {
        DragBegin.Raise(Vector3(data.pressPosition.x, data.pressPosition.y, 0));
        _cachedEvent.reset();
    }
    Dragging.Raise(data.position, data.delta);
    DragInProgress.Raise(world, Vector3(d.x, d.y, 0));
}

// Also ends when the controller is gone, since the routine holds a reference that is tested on
// every pass.
platform::Routine InputController::WaitForJoystick(platform::Ref<InputController> self) {
    while (self && !self->_joystickEnabled) co_yield nullptr;
}

void InputController::OnUiBeginDrag(const PointerEventData& data) {
    _dragStart = data.position;
    platform::Ref<InputController> self = this;
    // The callback runs after this handler has returned, so it needs its own copy of the event
    // data.
    PointerEventData copy = data;
    CoroutineController::StartCoroutine(WaitForJoystick(self), WaitJoystickCoroutineKey, true,
                                        [self, copy](bool stopped) {
                                            if (InputController* controller = self.Get())
                                                controller->OnJoystickWaitEnded(stopped, copy);
                                        });
}

void InputController::OnJoystickWaitEnded(bool stopped, const PointerEventData& data) {
    // A cancelled wait means the drag was never confirmed, so no begin is raised or cached.
    if (stopped) return;
    _idle = false;
    if (_active) {
        DragBegin.Raise(Vector3(data.pressPosition.x, data.pressPosition.y, 0));
        _lastBeginEvent = data;
    } else {
        _cachedEvent = data;
    }
}

void InputController::OnUiEndDrag(const PointerEventData& data) {
    _joystickEnabled = false;
    _idle = true;
    if (_active)
        DragEnd.Raise(data);
    else
        _cachedEvent.reset();
}

void InputController::OnUiPointerDown(const PointerEventData& data) {
    if (_active) PointerDown.Raise(data.pressPosition);
    IsPressed = true;
    Pressed.Raise(true);
}

void InputController::StopWaitIfRunning() {
    if (CoroutineController::IsCoroutineRunning(WaitJoystickCoroutineKey))
        CoroutineController::StopCoroutine(WaitJoystickCoroutineKey);
}

// PointerUp listeners still read IsPressed as true; it turns false before Pressed is raised.
// Stopping the wait keeps a tap shorter than the threshold from producing a DragBegin.
void InputController::OnUiPointerUp(const PointerEventData& data) {
    if (_active) PointerUp.Raise();
    StopWaitIfRunning();
    IsPressed = false;
    Pressed.Raise(false);
    _cachedEvent.reset();
}

// Clearing the joystick flag makes a drag already under way pass the threshold check again.
void InputController::Toggle(bool on) {
    _joystickEnabled = false;
    _active = on;
    if (platform::Image* catcher = _raycastCatcher.Get()) catcher->gameObject().SetActive(on);
    if (on && IsPressed) {
        if (_lastBeginEvent) OnUiDrag(*_lastBeginEvent);
        _cachedEvent = PointerEventData{};
    }
    StopWaitIfRunning();
}

void InputController::Reset() {
    // Must precede Pressed, whose listeners may read the flag.
    IsPressed = false;
    Pressed.Raise(false);
    Toggle(false);
}

InputController& CreateInputCatcher(platform::Transform* parent, int sortingOrder) {
    platform::GameObject& root = platform::GameObject::Create("InputCanvas", parent);
    root.SetLayer(platform::Layers::NameToLayer("UI"));
    // The root stays inactive until the end, so the controller becomes active only once its
    // catcher is assigned.
    root.SetActive(false);
    auto& canvas = root.AddComponent<platform::Canvas>();
    canvas.SetSortingOrder(sortingOrder);
    platform::GameObject& catcherObject = platform::GameObject::Create("RaycastCatcher", &root.transform());
    catcherObject.SetLayer(root.Layer());
    platform::RectTransform::Of(catcherObject).Stretch();
    auto& catcher = catcherObject.AddComponent<platform::Image>();
    // Zero alpha hides the image while its object stays active to receive the pointer.
    catcher.SetColor(platform::Color(0, 0, 0, 0));
    auto& controller = root.AddComponent<InputController>();
    controller._raycastCatcher = &catcher;
    root.SetActive(true);
    return controller;
}

}  // namespace Game::Scripts::Helpers
