#pragma once

#include <vector>

#include "platform/uidraw/UiDrawList.h"

namespace platform {

class Canvas;
class Graphic;

// The UI of the current engine as a whole: canvases in draw order, layout, and the frame's draw
// list for the renderer.
class UiSystem {
public:
    // Makes the current engine's UI state (event system, input hooks) exist; canvases and
    // graphics call it when created.
    static void Attach();

    // Canvases of the current engine, from their creation to their destruction. Register is
    // false when there is no engine.
    static bool Register(Canvas* canvas);
    static void Unregister(Canvas* canvas);

    // Canvases that sort on their own, in draw order: sorting order, then hierarchy order.
    static const std::vector<Canvas*>& SortedCanvases();
    // Every active and enabled graphic in draw order (later ones on top).
    static const std::vector<Graphic*>& GraphicsInDrawOrder();
    // Brings every canvas's layout in its objects' transforms up to date (screen size changes
    // included); only what changed since the last time is laid out again.
    static void UpdateLayout();
    // Clears `list` and fills it with this frame's UI triangles in draw order.
    static void BuildDrawList(UiDrawList& list);
};

}  // namespace platform
