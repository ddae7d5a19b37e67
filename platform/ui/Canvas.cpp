#include "platform/ui/Canvas.h"

#include <cmath>

#include "platform/scene/GameObject.h"
#include "platform/screen/Screen.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace platform {

float Canvas::scaleFactor() const {
    if (_scaleMode == CanvasScaleMode::ConstantPixelSize) return _constantScale > 0 ? _constantScale : 1.0f;
    Vector2 screen = Screen::size();
    if (screen.x <= 0 || screen.y <= 0 || _referenceResolution.x <= 0 || _referenceResolution.y <= 0) return 1.0f;
    // Blending in log space keeps halving and doubling symmetric, as the common UI scalers do.
    float logW = std::log2(screen.x / _referenceResolution.x);
    float logH = std::log2(screen.y / _referenceResolution.y);
    float m = Mathf::Clamp01(_match);
    return std::exp2(logW + (logH - logW) * m);
}

Vector2 Canvas::canvasSize() const { return Screen::size() / scaleFactor(); }

bool Canvas::isRootCanvas() const {
    if (_overrideSorting) return true;
    for (Transform* t = gameObject().transform().Parent(); t; t = t->Parent())
        if (Canvas* c = t->gameObject().GetComponent<Canvas>(); c && c->Enabled()) return false;
    return true;
}

Canvas* Canvas::rootCanvas() {
    Canvas* found = this;
    if (_overrideSorting) return found;
    for (Transform* t = gameObject().transform().Parent(); t; t = t->Parent())
        if (Canvas* c = t->gameObject().GetComponent<Canvas>(); c && c->Enabled()) {
            found = c;
            if (c->_overrideSorting) break;
        }
    return found;
}

void Canvas::Relayout() {
    if (!IsCreated()) return;
    if (auto* rt = gameObject().GetComponent<RectTransform>()) rt->ApplyLayout();
}

void Canvas::OnCreate() {
    RectTransform::Of(gameObject());
    UiSystem::Attach();
}

CanvasGroup::Effect CanvasGroup::EffectOn(GameObject& go) {
    Effect e;
    for (Transform* t = &go.transform(); t; t = t->Parent()) {
        bool stop = false;
        for (CanvasGroup* g : t->gameObject().GetComponents<CanvasGroup>()) {
            if (!g->Enabled()) continue;
            e.alpha *= g->_alpha;
            e.interactable = e.interactable && g->_interactable;
            e.blocksRaycasts = e.blocksRaycasts && g->_blocksRaycasts;
            stop = stop || g->_ignoreParentGroups;
        }
        if (stop) break;
    }
    return e;
}

}  // namespace platform
