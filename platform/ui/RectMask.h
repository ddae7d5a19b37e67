#pragma once

#include <optional>

#include "platform/math/Rect.h"
#include "platform/scene/Component.h"

namespace platform {

class GameObject;

// Cuts the graphics below it (its own included) to its rectangle on screen; graphics that are
// not maskable draw whole. Masks inside masks cut to the overlap of all of them.
class RectMask : public Component {
public:
    std::string TypeName() const override { return "RectMask"; }

    // The scissor rectangle for a graphic on `go`: the overlap of every enabled mask from it up,
    // none when no mask applies. An empty overlap is a rectangle of no area.
    static std::optional<Rect> ClipFor(GameObject& go);
};

}  // namespace platform
