#pragma once

#include "platform/core/Object.h"
#include "platform/math/Vector.h"

namespace platform {

class GameObject;

// What the UI event system knows about one pointer while it sends an event.
struct PointerEventData {
    Vector2 position;       // screen pixels, origin bottom left
    Vector2 pressPosition;  // where the pointer went down
    Vector2 delta;          // movement since the previous sample
    int pointerId = 0;
    int button = 0;  // 0: left mouse button / touch
    bool dragging = false;
    bool eligibleForClick = false;
    Ref<GameObject> pointerEnter;  // object under the pointer
    Ref<GameObject> pointerPress;  // object that took the press
    Ref<GameObject> pointerDrag;   // object receiving drag events
};

// Components implement these to take UI pointer events; the event system looks for them on the
// hit object and then its parents.
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnUiPointerDown(const PointerEventData& data) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnUiPointerUp(const PointerEventData& data) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnUiPointerClick(const PointerEventData& data) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnUiBeginDrag(const PointerEventData& data) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnUiDrag(const PointerEventData& data) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnUiEndDrag(const PointerEventData& data) = 0;
};

}  // namespace platform
