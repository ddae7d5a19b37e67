#pragma once

#include <vector>

#include "platform/render/UiDrawList.h"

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

    // Canvases that sort on their own, in draw order: sorting order, then hierarchy order.
    static std::vector<Canvas*> SortedCanvases();
    // Every active and enabled graphic in draw order (later ones on top).
    static std::vector<Graphic*> GraphicsInDrawOrder();
    // Writes every canvas's layout into its objects' transforms (screen size changes included).
    static void UpdateLayout();
    // Clears `list` and fills it with this frame's UI triangles in draw order.
    static void BuildDrawList(UiDrawList& list);
};

}  // namespace platform
