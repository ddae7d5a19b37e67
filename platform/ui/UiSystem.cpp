#include "platform/ui/UiSystem.h"

#include <algorithm>

#include "platform/scene/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"

namespace platform {

void UiSystem::Attach() { EventSystem::Attach(); }

std::vector<Canvas*> UiSystem::SortedCanvases() {
    std::vector<Canvas*> out;
    Engine* engine = Engine::Current();
    if (!engine) return out;
    for (Canvas* c : engine->scene().FindAll<Canvas>())
        if (c->IsActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
    std::stable_sort(out.begin(), out.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder() < b->sortingOrder(); });
    return out;
}

namespace {

void Collect(GameObject& go, bool isRoot, std::vector<Graphic*>& out) {
    if (!go.ActiveInHierarchy()) return;
    if (!isRoot)
        if (Canvas* c = go.GetComponent<Canvas>(); c && c->Enabled() && c->overrideSorting()) return;
    for (Graphic* g : go.GetComponents<Graphic>())
        if (g->IsActiveAndEnabled()) out.push_back(g);
    for (Transform* child : go.transform().Children()) Collect(child->gameObject(), false, out);
}

}  // namespace

std::vector<Graphic*> UiSystem::GraphicsInDrawOrder() {
    std::vector<Graphic*> out;
    for (Canvas* c : SortedCanvases()) Collect(c->gameObject(), true, out);
    return out;
}

void UiSystem::UpdateLayout() {
    for (Canvas* c : SortedCanvases())
        if (auto* rt = c->gameObject().GetComponent<RectTransform>()) rt->ApplyLayout();
}

void UiSystem::BuildDrawList(UiDrawList& list) {
    list.Clear();
    UpdateLayout();
    for (Graphic* g : GraphicsInDrawOrder()) {
        float alpha = CanvasGroup::EffectOn(g->gameObject()).alpha;
        if (alpha <= 0.0f) continue;
        Color multiply = g->tint();
        multiply.a *= alpha;
        std::optional<Rect> clip = g->maskable() ? RectMask::ClipFor(g->gameObject()) : std::nullopt;
        if (clip && (clip->width <= 0 || clip->height <= 0)) continue;
        UiMeshWriter writer(list, g->transform().LocalToWorldMatrix(), multiply, clip);
        g->Populate(writer);
    }
}

}  // namespace platform
