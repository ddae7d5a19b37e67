#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/math/Math.h"
#include "platform/scene/Component.h"

namespace platform {

class Canvas;

// The 2D layout of a UI object, next to its Transform. The rect is placed inside the parent's
// rect by anchors (fractions of the parent), pivot (fraction of the own rect), anchored position
// (pivot offset from the anchor point) and size delta (size beyond the anchors' span), all in
// canvas units. Scale and rotation come from the Transform. Layout writes the pivot's place into
// the Transform's local position, so under a screen-space canvas the world position of a UI
// object is its pivot in screen pixels; moving the Transform directly moves the anchored
// position along.
class RectTransform : public Component {
public:
    enum class Axis { Horizontal, Vertical };

    // The object's RectTransform, added when missing.
    static RectTransform& Of(GameObject& go);

    Vector2 anchorMin() const { return _anchorMin; }
    void SetAnchorMin(Vector2 v);
    Vector2 anchorMax() const { return _anchorMax; }
    void SetAnchorMax(Vector2 v);
    void SetAnchors(Vector2 min, Vector2 max);
    Vector2 pivot() const { return _pivot; }
    void SetPivot(Vector2 v);
    Vector2 anchoredPosition() const;
    void SetAnchoredPosition(Vector2 v);
    Vector2 sizeDelta() const { return _sizeDelta; }
    void SetSizeDelta(Vector2 v);
    // Lower-left and upper-right corners relative to the anchors (stretching layouts).
    Vector2 offsetMin() const;
    void SetOffsetMin(Vector2 v);
    Vector2 offsetMax() const;
    void SetOffsetMax(Vector2 v);
    // Sets the size along one axis, keeping the anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Fills the parent: anchors 0..1, no offsets.
    void Stretch();

    // The rect in the object's own units, relative to the pivot.
    Rect rect() const;
    // Corners in world space (screen pixels under a screen-space canvas): bottom left, top left,
    // top right, bottom right.
    std::array<Vector3, 4> GetWorldCorners() const;
    // Axis-aligned bounds of the world corners.
    Rect ScreenRect() const;
    bool ContainsScreenPoint(Vector2 screenPoint) const;
    static bool RectangleContainsScreenPoint(const RectTransform& rt, Vector2 screenPoint) {
        return rt.ContainsScreenPoint(screenPoint);
    }
    // Screen point to the rect's local plane (pivot-relative canvas units).
    Vector2 ScreenToLocal(Vector2 screenPoint) const;

    // Writes the layout of this object and every RectTransform below it into their Transforms.
    void ApplyLayout();
    // The same for the objects whose inputs changed since they were last laid out: the scene's
    // shape, the screen, or their Transform moved by someone else. Inactive objects are skipped
    // and laid out when they become active.
    void RefreshLayout();
    // Every cached size is stale (a canvas's scaling changed).
    static void InvalidateSizes() { ++_sizeVersion; }

    std::string TypeName() const override { return "RectTransform"; }
    void OnCreate() override;
    void OnActivated() override;

private:
    // What cached layout facts were computed from.
    struct Stamp {
        uint64_t shape = 0, sizes = 0;
        int screenWidth = 0, screenHeight = 0;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp Now();

    Vector2 Size() const;
    Vector2 ParentSize() const;
    Rect ParentRect() const;
    const RectTransform* ParentRectTransform() const;
    Canvas* RootCanvasHere() const;
    // Folds direct moves of the Transform (tweens, SetPosition) into the anchored position.
    void SyncFromTransform() const;
    void ApplySelf();
    void Remember();

    Vector2 _anchorMin{0.5f, 0.5f};
    Vector2 _anchorMax{0.5f, 0.5f};
    Vector2 _pivot{0.5f, 0.5f};
    mutable Vector2 _anchoredPosition;
    Vector2 _sizeDelta{100.0f, 100.0f};
    mutable bool _applied = false;
    mutable Vector2 _appliedLocal;

    static inline uint64_t _sizeVersion = 1;
    mutable uint64_t _linksShape = 0;  // shape version of the two links below
    mutable Canvas* _rootCanvasHere = nullptr;
    mutable const RectTransform* _parentRect = nullptr;
    uint64_t _childrenShape = 0;  // shape version of the list below
    std::vector<RectTransform*> _childRects;
    mutable Stamp _sizeStamp;
    mutable Vector2 _size;
    Stamp _appliedStamp;
    uint64_t _appliedVersion = 0;  // the Transform's version after the last layout
};

}  // namespace platform
