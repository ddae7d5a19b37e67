#pragma once

#include <vector>

#include "platform/core/Event.h"
#include "platform/input/InputEvents.h"
#include "platform/math/Vector.h"

namespace platform {

// The engine's input facade. The window, tests and the autoplay driver all deliver raw samples
// through Inject; they are queued and processed in order at the input stage of the next frame
// (FrameStage::Input), where the pointer state is updated and the sinks below are told.
// The mouse's left button and touches are one kind of pointer: id 0 is the mouse / first finger.
// While Application::MultiTouchEnabled() is off only the first pointer down is tracked until it
// lifts; samples of the others are dropped.
class Input {
public:
    static void Inject(const PointerSample& sample);
    static void Inject(const KeySample& sample);

    // Position of pointer 0 in screen pixels (origin bottom left), the last one seen.
    static Vector2 mousePosition();
    // Whether pointer `button` (0: mouse left / first finger) is held down.
    static bool GetMouseButton(int button);
    // Whether the pointer went down / up during this frame's input stage.
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    // Number of pointers currently held down.
    static int touchCount();
    // Position of a pointer by id, or the last known one if it is up.
    static Vector2 PointerPosition(int pointerId);

    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);

    // Raised during the input stage for every processed pointer sample, after the pointer state
    // was updated: the UI event system listens here.
    static Event<const PointerSample&>& PointerProcessed();
    static Event<KeyCode>& KeyDown();
    static Event<KeyCode>& KeyUp();
    // The Escape key and the Android back key.
    static Event<>& BackButtonPressed();

    // Samples waiting for the next input stage.
    static size_t PendingCount();
    // Makes the current engine's input state (and its hook) exist now.
    static void EnsureAttached();
};

}  // namespace platform
