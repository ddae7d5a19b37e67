/*
 * Works out a canvas's scale and the canvas whose sorting governs it, and folds the CanvasGroups
 * above an object into one effect. Scale and root canvas are computed on demand and cached, the
 * first against the screen size and the second against the scene shape version. Setters therefore
 * have to drop the scale or bump the version before the next read.
 */
#include "platform/ui/Canvas.h"

#include <cmath>

#include "platform/scene/GameObject.h"
#include "platform/scene/SceneShape.h"
#include "platform/screen/Screen.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace platform {

float Canvas::scaleFactor() const {
    if (_scaleMode == CanvasScaleMode::ConstantPixelSize) return _constantScale > 0 ? _constantScale : 1.0f;
    if (_scaleWidth == Screen::width() && _scaleHeight == Screen::height()) return _scale;
    _scaleWidth = Screen::width();
    _scaleHeight = Screen::height();
    Vector2 screen = Screen::size();
    if (screen.x <= 0 || screen.y <= 0 || _referenceResolution.x <= 0 || _referenceResolution.y <= 0) {
        _scale = 1.0f;
        return _scale;
    }
    // Blending in log space keeps halving and doubling symmetric, as the common UI scalers do.
    float logW = std::log2(screen.x / _referenceResolution.x);
    // With a 1080x1920 reference, a 2160x960 screen gives logs of 1 and -1; a match of 0.5 blends
    // them to 0, a scale of 1, where averaging the ratios 2 and 0.5 would give 1.25.
    float logH = std::log2(screen.y / _referenceResolution.y);
    float m = Mathf::Clamp01(_match);
    _scale = std::exp2(logW + (logH - logW) * m);
    return _scale;
}

void Canvas::SetSortingOrder(int order) {
    if (order == _sortingOrder) return;
    _sortingOrder = order;
    SceneShape::Changed();  // the draw order of canvases
}

void Canvas::SetOverrideSorting(bool on) {
    _overrideSorting = on;
    SceneShape::Changed();
    Relayout();
}

void Canvas::RefreshRootCanvas() const {
    if (_rootShape == SceneShape::Version()) return;
    _enabledCanvasAbove = false;
    _rootCanvas = const_cast<Canvas*>(this);
    for (Transform* t = gameObject().transform().Parent(); t; t = t->Parent())
        if (Canvas* c = t->gameObject().GetComponent<Canvas>(); c && c->Enabled()) {
            // The walk carries on past plain nested canvases, so the topmost enabled one wins
            // unless an overriding canvas ends it sooner.
            _enabledCanvasAbove = true;
            _rootCanvas = c;
            if (c->_overrideSorting) break;
        }
    _rootShape = SceneShape::Version();
}

Vector2 Canvas::canvasSize() const { return Screen::size() / scaleFactor(); }

bool Canvas::isRootCanvas() const {
    if (_overrideSorting) return true;
    RefreshRootCanvas();
    return !_enabledCanvasAbove;
}

Canvas* Canvas::rootCanvas() {
    if (_overrideSorting) return this;
    RefreshRootCanvas();
    return _rootCanvas;
}

void Canvas::Relayout() {
    // No screen has a size of -1, so the next scaleFactor call in screen-size mode recomputes.
    _scaleWidth = _scaleHeight = -1;
    RectTransform::InvalidateSizes();
    if (!IsCreated()) return;
    if (auto* rt = gameObject().GetComponent<RectTransform>()) rt->ApplyLayout();
}

void Canvas::OnCreate() {
    RectTransform::Of(gameObject());
    UiSystem::Attach();
    _registered = UiSystem::Register(this);
}

void Canvas::OnDestroyed() {
    if (_registered) UiSystem::Unregister(this);
    _registered = false;
}

// Covers a canvas deleted without OnDestroyed; the flag prevents a second unregistering.
Canvas::~Canvas() {
    if (_registered) UiSystem::Unregister(this);
}

CanvasGroup::Effect CanvasGroup::EffectOn(GameObject& go) {
    Effect e;
    for (Transform* t = &go.transform(); t; t = t->Parent()) {
        bool stop = false;
        t->gameObject().ForEachComponent<CanvasGroup>([&](CanvasGroup& g) {
            if (!g.Enabled()) return;
            e.alpha *= g._alpha;
            e.interactable = e.interactable && g._interactable;
            e.blocksRaycasts = e.blocksRaycasts && g._blocksRaycasts;
            // Only noted here, so other groups on the same object still count before the walk
            // ends.
            stop = stop || g._ignoreParentGroups;
        });
        if (stop) break;
    }
    return e;
}

}  // namespace platform
