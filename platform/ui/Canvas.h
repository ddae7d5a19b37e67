#pragma once

#include "platform/core/ProcessState.h"
#include "platform/math/Vector.h"
#include "platform/scene/Component.h"

namespace platform {

// How a canvas maps its units to screen pixels.
enum class CanvasScaleMode {
    ConstantPixelSize,    // scaleFactor as set
    ScaleWithScreenSize,  // fit the reference resolution, blending width and height matching
};

// A screen-space UI root. Canvases draw and take pointer events in sorting order (higher on top),
// equal orders in hierarchy order; inside a canvas later objects draw over earlier ones.
// A canvas nested in another is part of its parent unless it overrides the sorting.
class Canvas : public Component {
public:
    int sortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order);
    bool overrideSorting() const { return _overrideSorting; }
    void SetOverrideSorting(bool on);

    CanvasScaleMode scaleMode() const { return _scaleMode; }
    void SetScaleMode(CanvasScaleMode mode) {
        _scaleMode = mode;
        Relayout();
    }
    Vector2 referenceResolution() const { return _referenceResolution; }
    void SetReferenceResolution(Vector2 r) {
        _referenceResolution = r;
        Relayout();
    }
    // 0 matches the width, 1 the height, between blends them logarithmically.
    float matchWidthOrHeight() const { return _match; }
    void SetMatchWidthOrHeight(float m) {
        _match = m;
        Relayout();
    }
    // The scale used in ConstantPixelSize mode.
    void SetConstantScaleFactor(float s) {
        _constantScale = s;
        Relayout();
    }

    // Screen pixels per canvas unit.
    float scaleFactor() const;
    // The root rect's size in canvas units (the screen divided by the scale factor).
    Vector2 canvasSize() const;
    // Whether this canvas sorts on its own: no enabled canvas above it, or it overrides sorting.
    bool isRootCanvas() const;
    // The canvas whose sorting applies to this one.
    Canvas* rootCanvas();

    // The match used by new canvases (a setting; 0.5 by default).
    static void SetDefaultMatchWidthOrHeight(float m) { _defaultMatch = m; }
    static float DefaultMatchWidthOrHeight() { return _defaultMatch; }

    std::string TypeName() const override { return "Canvas"; }
    void OnCreate() override;
    void OnDestroyed() override;
    ~Canvas() override;

private:
    void Relayout();
    void RefreshRootCanvas() const;

    static inline StaticValue<float> _defaultMatch{0.5f};
    int _sortingOrder = 0;
    bool _overrideSorting = false;
    CanvasScaleMode _scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    Vector2 _referenceResolution{1080.0f, 1920.0f};
    float _match = _defaultMatch;
    float _constantScale = 1.0f;

    // The scale factor for the screen size it was computed at (-1: settings changed since).
    mutable int _scaleWidth = -1, _scaleHeight = -1;
    mutable float _scale = 1.0f;
    // Canvases above, for the scene shape version they were found at.
    mutable uint64_t _rootShape = 0;
    mutable bool _enabledCanvasAbove = false;
    mutable Canvas* _rootCanvas = nullptr;
    bool _registered = false;
};

// Fades and gates a subtree: alpha multiplies into every graphic below, `interactable` false
// switches off buttons below, `blocksRaycasts` false makes the subtree transparent to pointers.
class CanvasGroup : public Component {
public:
    float alpha() const { return _alpha; }
    void SetAlpha(float a) { _alpha = a; }
    bool interactable() const { return _interactable; }
    void SetInteractable(bool on) { _interactable = on; }
    bool blocksRaycasts() const { return _blocksRaycasts; }
    void SetBlocksRaycasts(bool on) { _blocksRaycasts = on; }
    bool ignoreParentGroups() const { return _ignoreParentGroups; }
    void SetIgnoreParentGroups(bool on) { _ignoreParentGroups = on; }

    std::string TypeName() const override { return "CanvasGroup"; }

    // Combined effect of the enabled groups on an object and its ancestors.
    struct Effect {
        float alpha = 1.0f;
        bool interactable = true;
        bool blocksRaycasts = true;
    };
    static Effect EffectOn(GameObject& go);

private:
    float _alpha = 1.0f;
    bool _interactable = true;
    bool _blocksRaycasts = true;
    bool _ignoreParentGroups = false;
};

}  // namespace platform
