/*
 * Intersects the screen rectangles of the enabled masks on an object and its ancestors into one
 * clip rectangle.
 */
#include "platform/ui/RectMask.h"

#include <algorithm>

#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace platform {

std::optional<Rect> RectMask::ClipFor(GameObject& go) {
    std::optional<Rect> clip;
    for (Transform* t = &go.transform(); t; t = t->Parent()) {
        auto* mask = t->gameObject().GetComponent<RectMask>();
        if (!mask || !mask->Enabled()) continue;
        const Rect r = RectTransform::Of(t->gameObject()).ScreenRect();
        if (!clip) {
            clip = r;
            continue;
        }
        const float x0 = std::max(clip->xMin(), r.xMin()), y0 = std::max(clip->yMin(), r.yMin());
        const float x1 = std::min(clip->xMax(), r.xMax()), y1 = std::min(clip->yMax(), r.yMax());
        // Masks that do not overlap would give a negative size. Spans 0 to 10 and 20 to 30 give x0
        // = 20 and x1 = 10, so the width is held at 0.
        clip = Rect(x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f));
    }
    return clip;
}

}  // namespace platform
