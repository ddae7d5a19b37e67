#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Event.h"
#include "platform/input/InputEvents.h"
#include "platform/math/Rect.h"
#include "platform/uidraw/UiDrawList.h"

struct ImGuiContext;

namespace platform {

class Texture2D;

// The in-game debug options panel, drawn with Dear ImGui over the game. F1 or a three-finger
// tap opens and closes it. It lists the registry's options by category in sort order: integers
// with -/+ step buttons (and a text field for typing), read-only texts, action buttons. While it
// is open the game's UI receives no pointer input.
//
// It needs no GL of its own: each frame the ImGui output is turned into UI triangles that the
// renderer draws after the game's UI (call AppendDrawList from the renderer's UI provider). In
// headless runs the same frame runs and only the triangles go unused.
class DebugPanel {
public:
    DebugPanel();
    ~DebugPanel();
    DebugPanel(const DebugPanel&) = delete;
    DebugPanel& operator=(const DebugPanel&) = delete;

    // The live panel, or none.
    static DebugPanel* Current() { return _current; }

    bool IsOpen() const { return _open; }
    void Open();
    void Close();
    void Toggle();
    // (open)
    Event<bool> VisibilityChanged;

    // Runs one ImGui frame when the panel is open (actions and edits happen here) and appends
    // its triangles to `list`, on top of what is there. Nothing happens while closed.
    void AppendDrawList(UiDrawList& list);
    // Frames drawn while open.
    uint64_t FramesDrawn() const { return _framesDrawn; }

    // Where a widget of the last frame lay, in screen pixels (origin bottom left). Ids: the
    // option's member name for its main widget ("Coin", "UpdateAbTest"), with ".-", ".+",
    // ".-100", ".+100" for the step buttons of an integer.
    std::optional<Rect> WidgetRect(const std::string& id) const;

    const std::shared_ptr<Texture2D>& FontTexture() const { return _fontTexture; }

private:
    void OnKey(KeyCode key);
    void OnPointer(const PointerSample& sample);
    void FeedInput();
    void BuildWindow();
    void Record(const std::string& id);
    void Convert(UiDrawList& list);

    static inline DebugPanel* _current = nullptr;

    ImGuiContext* _context = nullptr;
    std::shared_ptr<Texture2D> _fontTexture;
    bool _open = false;
    bool _eventSystemWasEnabled = true;
    bool _mouseDown = false;
    bool _pressLatched = false;
    Vector2 _mousePosition{-1, -1};
    uint64_t _framesDrawn = 0;
    std::map<std::string, Rect> _rects;
    ScopedConnection _keyDown;
    ScopedConnection _pointer;
};

}  // namespace platform
