/*
 * Computes UI rectangles from anchors, pivot and size, and writes the resulting positions into
 * Transforms. Setters first absorb outside moves of the Transform, then store the value, mark
 * sizes stale where the size depends on it, and lay out the subtree. Sizes are pulled from the
 * parent on demand and cached under a stamp of scene shape, size version and screen size.
 * RefreshLayout walks the same tree but rewrites only objects whose stamp or Transform version has
 * changed. A top-level enabled canvas is the exception: its size comes from the canvas and its
 * place from the screen.
 */
#include "platform/ui/RectTransform.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/SceneShape.h"
#include "platform/screen/Screen.h"
#include "platform/ui/Canvas.h"

namespace platform {

RectTransform& RectTransform::Of(GameObject& go) {
    if (auto* rt = go.GetComponent<RectTransform>()) return *rt;
    return go.AddComponent<RectTransform>();
}

void RectTransform::OnCreate() { ApplyLayout(); }

// Hidden objects are left out of the frame's layout pass, so catch up as they show.
void RectTransform::OnActivated() { RefreshLayout(); }

void RectTransform::SetAnchorMin(Vector2 v) {
    SyncFromTransform();
    _anchorMin = v;
    InvalidateSizes();
    ApplyLayout();
}
void RectTransform::SetAnchorMax(Vector2 v) {
    SyncFromTransform();
    _anchorMax = v;
    InvalidateSizes();
    ApplyLayout();
}
void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    SyncFromTransform();
    _anchorMin = min;
    _anchorMax = max;
    InvalidateSizes();
    ApplyLayout();
}
void RectTransform::SetPivot(Vector2 v) {
    SyncFromTransform();
    _pivot = v;
    // No size is invalidated because Size() does not read the pivot. Children still need the
    // layout pass, as their parent's rect shifts with it.
    ApplyLayout();
}
Vector2 RectTransform::anchoredPosition() const {
    SyncFromTransform();
    return _anchoredPosition;
}
void RectTransform::SetAnchoredPosition(Vector2 v) {
    // Absorb a pending outside move before overwriting. Otherwise the sync inside ApplySelf would
    // add that move on top of the new value.
    SyncFromTransform();
    _anchoredPosition = v;
    ApplyLayout();
}
void RectTransform::SetSizeDelta(Vector2 v) {
    SyncFromTransform();
    _sizeDelta = v;
    InvalidateSizes();
    ApplyLayout();
}

Vector2 RectTransform::offsetMin() const { return anchoredPosition() - Vector2::Scale(_sizeDelta, _pivot); }
Vector2 RectTransform::offsetMax() const {
    return anchoredPosition() + Vector2::Scale(_sizeDelta, Vector2::one() - _pivot);
}
void RectTransform::SetOffsetMin(Vector2 v) {
    // Moves one corner and keeps the opposite one. With pivot 0.5, position 0 and size delta 100,
    // offsetMin is -50. Setting -30 gives offset 20, size delta 80 and position 10, so offsetMax
    // stays at 50.
    Vector2 offset = v - offsetMin();
    _sizeDelta -= offset;
    InvalidateSizes();
    SetAnchoredPosition(anchoredPosition() + Vector2::Scale(offset, Vector2::one() - _pivot));
}
void RectTransform::SetOffsetMax(Vector2 v) {
    Vector2 offset = v - offsetMax();
    _sizeDelta += offset;
    InvalidateSizes();
    SetAnchoredPosition(anchoredPosition() + Vector2::Scale(offset, _pivot));
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    Vector2 parent = ParentSize();
    // The anchors' span already supplies part of the size, so the delta is only the rest. For a
    // parent 800 wide, anchors 0.25 to 0.75 and a wanted width of 500, it is 500 - 400 = 100.
    Vector2 d = _sizeDelta;
    if (axis == Axis::Horizontal)
        d.x = size - parent.x * (_anchorMax.x - _anchorMin.x);
    else
        d.y = size - parent.y * (_anchorMax.y - _anchorMin.y);
    SetSizeDelta(d);
}

void RectTransform::Stretch() {
    SyncFromTransform();
    _anchorMin = Vector2::zero();
    _anchorMax = Vector2::one();
    _anchoredPosition = Vector2::zero();
    _sizeDelta = Vector2::zero();
    InvalidateSizes();
    ApplyLayout();
}

RectTransform::Stamp RectTransform::Now() {
    return {SceneShape::Version(), _sizeVersion, Screen::width(), Screen::height()};
}

Canvas* RectTransform::RootCanvasHere() const {
    // Both links, canvas and parent rect, are refreshed together and hold until the scene's shape
    // version changes.
    if (_linksShape == SceneShape::Version()) return _rootCanvasHere;
    // Only a top-level canvas is sized by the screen; nested ones lay out like any other rect.
    Canvas* c = gameObject().GetComponent<Canvas>();
    if (c && !c->Enabled()) c = nullptr;
    for (Transform* t = gameObject().transform().Parent(); c && t; t = t->Parent())
        if (Canvas* above = t->gameObject().GetComponent<Canvas>(); above && above->Enabled()) c = nullptr;
    Transform* p = gameObject().transform().Parent();
    // Only the direct parent counts. Without a RectTransform there, the parent size is zero and
    // the size is the size delta alone.
    _parentRect = p ? p->gameObject().GetComponent<RectTransform>() : nullptr;
    _rootCanvasHere = c;
    _linksShape = SceneShape::Version();
    return c;
}

const RectTransform* RectTransform::ParentRectTransform() const {
    // Called to bring _parentRect up to date; its result is not needed.
    RootCanvasHere();
    return _parentRect;
}

Vector2 RectTransform::Size() const {
    Stamp now = Now();
    // A new stamp holds size version 0 while the counter starts at 1, so the first call computes.
    // A stale size recurses up through the parents, each of which keeps its own cached result.
    if (_sizeStamp == now) return _size;
    if (Canvas* c = RootCanvasHere())
        _size = c->canvasSize();
    else
        _size = Vector2::Scale(ParentSize(), _anchorMax - _anchorMin) + _sizeDelta;
    _sizeStamp = now;
    return _size;
}

Vector2 RectTransform::ParentSize() const {
    const RectTransform* p = ParentRectTransform();
    return p ? p->Size() : Vector2{};
}

Rect RectTransform::ParentRect() const {
    const RectTransform* p = ParentRectTransform();
    return p ? p->rect() : Rect{};
}

Rect RectTransform::rect() const {
    Vector2 size = Size();
    return {-_pivot.x * size.x, -_pivot.y * size.y, size.x, size.y};
}

void RectTransform::SyncFromTransform() const {
    // Before the first layout there is no position to compare with, and a root canvas takes its
    // place from the screen.
    if (!_applied || RootCanvasHere()) return;
    Vector2 now = gameObject().transform().LocalPosition().xy();
    if (now == _appliedLocal) return;
    // If layout wrote x = 30 and a tween moved it to 45, the anchored position grows by 15.
    // Recording the new place keeps the move from being counted twice.
    _anchoredPosition += now - _appliedLocal;
    _appliedLocal = now;
}

void RectTransform::ApplySelf() {
    Transform& t = transform();
    if (Canvas* c = RootCanvasHere()) {
        // A screen-space root: its centre sits mid-screen and one unit spans scaleFactor pixels.
        Vector2 screen = Screen::size();
        float s = c->scaleFactor();
        Vector3 pos{screen.x * _pivot.x, screen.y * _pivot.y, 0.0f};
        if (t.Parent()) pos.z = t.Position().z;
        if (t.Position() != pos) t.SetPosition(pos);
        Vector3 scale{s, s, 1.0f};
        // The scale is written locally, so the parent's is divided out: factor 2 under a parent
        // scale of 4 gives 0.5. A parent scale of zero in x or y skips the division.
        Vector3 parentScale = t.Parent() ? t.Parent()->LossyScale() : Vector3::one();
        if (parentScale.x != 0 && parentScale.y != 0) scale = {s / parentScale.x, s / parentScale.y, 1.0f};
        if (t.LocalScale() != scale) t.SetLocalScale(scale);
        if (t.Rotation() != Quaternion::identity()) t.SetRotation(Quaternion::identity());
        // Drops the comparison point, so that if this object stops being a root, its screen
        // position is not folded into the anchored position.
        _applied = false;
        Remember();
        return;
    }
    SyncFromTransform();
    Rect parent = ParentRect();
    // Anchors become points in the parent's rect, and the pivot picks a place between them. For a
    // parent from -400 to 400 and anchors 0.25 and 0.75, these are -200 and 200. Pivot 0.5 gives
    // 0, and an anchored position of 10 gives local x = 10.
    Vector2 aMin{parent.x + parent.width * _anchorMin.x, parent.y + parent.height * _anchorMin.y};
    Vector2 aMax{parent.x + parent.width * _anchorMax.x, parent.y + parent.height * _anchorMax.y};
    Vector2 anchorPoint{aMin.x + (aMax.x - aMin.x) * _pivot.x, aMin.y + (aMax.y - aMin.y) * _pivot.y};
    Vector2 local = anchorPoint + _anchoredPosition;
    Vector3 current = t.LocalPosition();
    if (current.x != local.x || current.y != local.y) t.SetLocalPosition({local.x, local.y, current.z});
    _applied = true;
    // Read back from the Transform, so that the next sync compares against what it really holds.
    _appliedLocal = t.LocalPosition().xy();
    Remember();
}

void RectTransform::Remember() {
    // Runs after the writes, so that layout's own changes to the Transform do not look like
    // outside moves to RefreshLayout.
    _appliedStamp = Now();
    _appliedVersion = transform().Version();
}

void RectTransform::ApplyLayout() {
    // Setters used before creation only store their values; OnCreate then applies them.
    if (!IsCreated()) return;
    ApplySelf();
    // The walk stops at a child without a RectTransform, so rects below such a child are not
    // reached from here.
    for (Transform* child : transform().Children())
        if (auto* rt = child->gameObject().GetComponent<RectTransform>()) rt->ApplyLayout();
}

void RectTransform::RefreshLayout() {
    if (!IsCreated() || !gameObject().ActiveInHierarchy()) return;
    // Sizes changed through setters were laid out there and then, down their own subtree.
    Stamp now = Now();
    // Copying the recorded value takes the size version out of the comparison below.
    now.sizes = _appliedStamp.sizes;
    if (now != _appliedStamp || transform().Version() != _appliedVersion) ApplySelf();
    if (_childrenShape != SceneShape::Version()) {
        _childRects.clear();
        for (Transform* child : transform().Children())
            if (auto* rt = child->gameObject().GetComponent<RectTransform>()) _childRects.push_back(rt);
        _childrenShape = SceneShape::Version();
    }
    // By index: a child's layout can change no shape, but stay safe if it ever does.
    for (size_t i = 0; i < _childRects.size() && _childrenShape == SceneShape::Version(); ++i)
        _childRects[i]->RefreshLayout();
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
    Rect r = rect();
    const Transform& t = gameObject().transform();
    return {t.TransformPoint({r.xMin(), r.yMin(), 0}), t.TransformPoint({r.xMin(), r.yMax(), 0}),
            t.TransformPoint({r.xMax(), r.yMax(), 0}), t.TransformPoint({r.xMax(), r.yMin(), 0})};
}

Rect RectTransform::ScreenRect() const {
    auto c = GetWorldCorners();
    // Taking the extremes of all four corners covers rotation: a 100 by 100 square turned 45
    // degrees gives bounds about 141 wide.
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (auto& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Vector2 RectTransform::ScreenToLocal(Vector2 screenPoint) const {
    const Transform& t = gameObject().transform();
    // The object's own depth is used, so the point lies in the plane of an unrotated rect.
    return t.InverseTransformPoint({screenPoint.x, screenPoint.y, t.Position().z}).xy();
}

bool RectTransform::ContainsScreenPoint(Vector2 screenPoint) const {
    return rect().Contains(ScreenToLocal(screenPoint));
}

}  // namespace platform
