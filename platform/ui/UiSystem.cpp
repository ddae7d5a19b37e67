/*
 * Keeps the canvases of each engine and turns them into a frame's triangles. Canvases register
 * themselves; SortedCanvases orders them, GraphicsInDrawOrder walks their hierarchies, and
 * BuildDrawList lets each visible graphic write its mesh. Both lists are cached in UiState with
 * the SceneShape version they were built at, so whatever alters order, hierarchy or active state
 * has to move that version, or stale pointers and orders are returned.
 */
#include "platform/ui/UiSystem.h"

#include <algorithm>

#include "platform/input/EngineLocal.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneShape.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"

namespace platform {

namespace {

// The canvases of one engine and the draw orders derived from them, for the scene shape they
// were computed at.
struct UiState {
    explicit UiState(Engine&) {}

    std::vector<Canvas*> canvases;  // in creation order
    // Zero stands for "not computed yet", so the first lookup rebuilds as long as the scene's
    // version is not 0.
    uint64_t sortedShape = 0;
    std::vector<Canvas*> sorted;
    uint64_t graphicsShape = 0;
    std::vector<Graphic*> graphics;
};

using Local = EngineLocal<UiState>;

const std::vector<Canvas*> kNoCanvases;
const std::vector<Graphic*> kNoGraphics;

// Sibling indices from the scene root down: comparing them orders objects depth first.
std::vector<int> HierarchyPath(const GameObject& go) {
    // Vectors compare element by element with a prefix first: the second root gives {1}, its first
    // child {1, 0}, the third root {2}, so a parent precedes its children and they precede the
    // next root.
    std::vector<int> path;
    for (const Transform* t = &go.transform(); t; t = t->Parent()) path.push_back(t->GetSiblingIndex());
    std::reverse(path.begin(), path.end());
    return path;
}

void Collect(GameObject& go, bool isRoot, std::vector<Graphic*>& out) {
    if (!go.ActiveInHierarchy()) return;
    // The starting canvas is exempt, or one with overrideSorting would cut itself off. A nested
    // one that is enabled ends the walk, since it sorts apart from this canvas; a disabled one
    // does not, and its graphics stay with the outer canvas.
    if (!isRoot)
        if (Canvas* c = go.GetComponent<Canvas>(); c && c->Enabled() && c->overrideSorting()) return;
    go.ForEachComponent<Graphic>([&](Graphic& g) {
        if (g.IsActiveAndEnabled()) out.push_back(&g);
    });
    for (Transform* child : go.transform().Children()) Collect(child->gameObject(), false, out);
}

}  // namespace

void UiSystem::Attach() {
    EventSystem::Attach();
    Local::Get();
}

bool UiSystem::Register(Canvas* canvas) {
    UiState* s = Local::Get();
    if (!s) return false;
    s->canvases.push_back(canvas);
    SceneShape::Changed();
    return true;
}

void UiSystem::Unregister(Canvas* canvas) {
    if (UiState* s = Local::Find()) std::erase(s->canvases, canvas);
    // The cached lists may still hold this canvas; moving the version keeps them from being handed
    // out again.
    SceneShape::Changed();
}

const std::vector<Canvas*>& UiSystem::SortedCanvases() {
    UiState* s = Local::Find();
    if (!s || !Engine::Current()) return kNoCanvases;
    if (s->sortedShape == SceneShape::Version()) return s->sorted;
    struct Entry {
        Canvas* canvas;
        std::vector<int> path;
    };
    std::vector<Entry> entries;
    for (Canvas* c : s->canvases)
        if (c->IsActiveAndEnabled() && c->isRootCanvas()) entries.push_back({c, HierarchyPath(c->gameObject())});
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.canvas->sortingOrder() != b.canvas->sortingOrder())
            return a.canvas->sortingOrder() < b.canvas->sortingOrder();
        return a.path < b.path;
    });
    s->sorted.clear();
    for (Entry& e : entries) s->sorted.push_back(e.canvas);
    s->sortedShape = SceneShape::Version();
    return s->sorted;
}

const std::vector<Graphic*>& UiSystem::GraphicsInDrawOrder() {
    UiState* s = Local::Find();
    if (!s || !Engine::Current()) return kNoGraphics;
    if (s->graphicsShape == SceneShape::Version()) return s->graphics;
    s->graphics.clear();
    for (Canvas* c : SortedCanvases()) Collect(c->gameObject(), true, s->graphics);
    s->graphicsShape = SceneShape::Version();
    return s->graphics;
}

void UiSystem::UpdateLayout() {
    for (Canvas* c : SortedCanvases())
        if (auto* rt = c->gameObject().GetComponent<RectTransform>()) rt->RefreshLayout();
}

void UiSystem::BuildDrawList(UiDrawList& list) {
    list.Clear();
    // Must come first: the matrices and clip rectangles read below depend on the layout.
    UpdateLayout();
    // A copy: a graphic's Populate is free to change the scene, which rebuilds the cached list.
    const std::vector<Graphic*> graphics = GraphicsInDrawOrder();
    for (Graphic* g : graphics) {
        float alpha = CanvasGroup::EffectOn(g->gameObject()).alpha;
        if (alpha <= 0.0f) continue;
        Color multiply = g->tint();
        // Group alpha scales the tint's own: 0.8 under a group at 0.5 draws at 0.4.
        multiply.a *= alpha;
        std::optional<Rect> clip = g->maskable() ? RectMask::ClipFor(g->gameObject()) : std::nullopt;
        // No clip means unmasked and is drawn; a clip without area means fully masked and is
        // skipped.
        if (clip && (clip->width <= 0 || clip->height <= 0)) continue;
        UiMeshWriter writer(list, g->transform().LocalToWorldMatrix(), multiply, clip);
        g->Populate(writer);
    }
}

}  // namespace platform
