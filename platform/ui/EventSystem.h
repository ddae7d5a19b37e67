#pragma once

#include <optional>
#include <vector>

#include "platform/core/ProcessState.h"
#include "platform/math/Vector.h"
#include "platform/ui/PointerHandlers.h"

namespace platform {

class GameObject;
class Graphic;

// Routes pointer samples (from Input, at the frame's input stage) to UI objects, the way the
// common UI input modules do: the press goes to the top-most raycast target's nearest
// pointer-down (else click) handler up its parents; pointer up goes to the object that took the
// press; a click fires when released over that same object; dragging begins once the pointer
// moved the drag threshold from the press, and drag events go to the nearest drag handler of the
// pressed object. One event system per engine, made when the first canvas or graphic appears.
class EventSystem {
public:
    static void Attach();

    // Top-most raycast target under a screen point, or none.
    static GameObject* Raycast(Vector2 screenPoint);
    // Every raycast target under the point, top-most first.
    static std::vector<Graphic*> RaycastAll(Vector2 screenPoint);
    // Whether the pointer is over a raycast target of any canvas.
    static bool IsPointerOverUI(int pointerId = 0);
    // Pointer state while pressed (none if the pointer is up or unknown).
    static std::optional<PointerEventData> PointerData(int pointerId = 0);

    // Distance in pixels a pressed pointer travels before a drag begins (10 by default).
    static float pixelDragThreshold() { return _dragThreshold; }
    static void SetPixelDragThreshold(float pixels) { _dragThreshold = pixels; }

    // While disabled, samples update Input but reach no UI object.
    static bool enabled();
    static void SetEnabled(bool on);

private:
    static inline StaticValue<float> _dragThreshold{10.0f};
};

}  // namespace platform
