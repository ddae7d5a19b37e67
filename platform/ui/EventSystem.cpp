/*
 * Turns pointer samples into press, drag, release and click calls on UI objects. Each sample
 * updates its pointer's entry in a per-engine state; Down then picks the objects that will take
 * the press and the drag, and later samples go to those objects wherever the pointer is. Hit
 * testing walks the drawn graphics from top to bottom, and handlers are then looked up from the
 * hit object towards the root. Objects are held as weak handles between samples, because a handler
 * may destroy them.
 */
#include "platform/ui/EventSystem.h"

#include <map>

#include "platform/input/EngineLocal.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/screen/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/UiSystem.h"

namespace platform {

namespace {

// Components of `go` implementing H, alive and enabled, as weak handles (handlers may destroy
// things while events run).
template <typename H>
std::vector<Ref<Component>> HandlersOn(GameObject& go) {
    std::vector<Ref<Component>> out;
    for (auto& c : go.Components())
        if (ComponentCast<H>(c.get()) && c->IsActiveAndEnabled()) out.emplace_back(c.get());
    return out;
}

// The nearest object from `go` up its parents with an H handler.
template <typename H>
GameObject* HandlerObject(GameObject* go) {
    for (Transform* t = go ? &go->transform() : nullptr; t; t = t->Parent())
        if (!HandlersOn<H>(t->gameObject()).empty()) return &t->gameObject();
    return nullptr;
}

// Runs fn on each H handler of one object and tells whether any ran. Handles are resolved again
// before each call, as an earlier handler may have destroyed or disabled a later one.
template <typename H, typename Fn>
bool Execute(GameObject* go, Fn&& fn) {
    if (!go) return false;
    bool any = false;
    for (auto& ref : HandlersOn<H>(*go)) {
        Component* c = ref.Get();
        if (!c || !c->IsActiveAndEnabled()) continue;
        fn(*ComponentCast<H>(c));
        any = true;
    }
    return any;
}

// Entries stay in the map after release, so the next delta is measured from the pointer's last
// known position.
struct Pointer {
    PointerEventData data;
    bool pressed = false;
};

struct EventSystemState {
    explicit EventSystemState(Engine&) {
        Input::EnsureAttached();
        connection = Input::PointerProcessed().Subscribe([this](const PointerSample& s) { Process(s); });
        // Screen-space canvases follow the window at once, so positions read right away.
        screenConnection = Screen::SizeChanged().Subscribe([](int, int) { UiSystem::UpdateLayout(); });
    }

    void Process(const PointerSample& s) {
        Pointer& p = pointers[s.pointerId];
        PointerEventData& d = p.data;
        d.pointerId = s.pointerId;
        d.button = 0;
        d.delta = s.position - d.position;
        d.position = s.position;
        if (!enabled) {
            // A press begun before disabling still gets its pointer up and end of drag; the null
            // hit rules out a click.
            if (s.phase == PointerPhase::Up) Release(p, nullptr);
            return;
        }
        switch (s.phase) {
            case PointerPhase::Down:
                // A second Down without an Up closes the earlier press first, so its handlers
                // aren't left pressed.
                if (p.pressed) Release(p, nullptr);
                Press(p);
                break;
            case PointerPhase::Move:
                if (p.pressed) Drag(p);
                break;
            case PointerPhase::Up:
                if (p.pressed) Release(p, EventSystem::Raycast(d.position));
                break;
        }
    }

    void Press(Pointer& p) {
        PointerEventData& d = p.data;
        p.pressed = true;
        d.delta = Vector2::zero();
        d.pressPosition = d.position;
        d.dragging = false;
        d.eligibleForClick = true;
        GameObject* hit = EventSystem::Raycast(d.position);
        d.pointerEnter = hit;
        GameObject* press = HandlerObject<IPointerDownHandler>(hit);
        // A pointer-down handler is preferred even if a click handler sits nearer the hit. If the
        // object chosen has no click handler, no click follows, even with a clickable parent.
        d.pointerPress = press ? press : HandlerObject<IPointerClickHandler>(hit);
        d.pointerDrag = HandlerObject<IDragHandler>(hit);
        Execute<IPointerDownHandler>(press, [&](IPointerDownHandler& h) { h.OnUiPointerDown(d); });
    }

    void Drag(Pointer& p) {
        PointerEventData& d = p.data;
        GameObject* drag = d.pointerDrag.Get();
        // Without a drag handler no drag ever starts, so the press stays eligible for a click
        // however far the pointer moves.
        if (!drag) return;
        float threshold = EventSystem::pixelDragThreshold();
        // Squared lengths avoid a root, and reaching the threshold is enough: with 10 pixels, a
        // move of (6, 8) gives 100 >= 100 and begins the drag. The same sample then also delivers
        // the first OnUiDrag.
        if (!d.dragging && (d.position - d.pressPosition).sqrMagnitude() >= threshold * threshold) {
            d.dragging = true;
            Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnUiBeginDrag(d); });
        }
        if (!d.dragging) return;
        // A drag taken over by another object ends the press without a click.
        if (GameObject* press = d.pointerPress.Get(); press && press != d.pointerDrag.Get()) {
            Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnUiPointerUp(d); });
            d.eligibleForClick = false;
            // Cleared so that Release doesn't send a second pointer up. When one object takes both
            // press and drag this block is skipped, and a click can still follow the drag.
            d.pointerPress = nullptr;
        }
        Execute<IDragHandler>(d.pointerDrag.Get(), [&](IDragHandler& h) { h.OnUiDrag(d); });
    }

    // Handlers run in the order up, click, end of drag. The state is reset only after them, so
    // they still see the press and the dragging flag.
    void Release(Pointer& p, GameObject* hit) {
        PointerEventData& d = p.data;
        d.pointerEnter = hit;
        if (GameObject* press = d.pointerPress.Get()) {
            Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnUiPointerUp(d); });
            if (d.eligibleForClick && hit && HandlerObject<IPointerClickHandler>(hit) == press)
                Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnUiPointerClick(d); });
        }
        if (d.dragging) Execute<IEndDragHandler>(d.pointerDrag.Get(), [&](IEndDragHandler& h) { h.OnUiEndDrag(d); });
        p.pressed = false;
        d.dragging = false;
        d.eligibleForClick = false;
        d.pointerPress = nullptr;
        d.pointerDrag = nullptr;
    }

    ScopedConnection connection;
    ScopedConnection screenConnection;
    std::map<int, Pointer> pointers;
    bool enabled = true;
};

using Local = EngineLocal<EventSystemState>;

}  // namespace

void EventSystem::Attach() { Local::Get(); }

// Layout is brought up to date first, so the test uses current rectangles. Reversing the draw
// order puts the topmost graphic first, which Raycast relies on when it takes the front.
std::vector<Graphic*> EventSystem::RaycastAll(Vector2 screenPoint) {
    UiSystem::UpdateLayout();
    std::vector<Graphic*> drawn = UiSystem::GraphicsInDrawOrder();
    std::vector<Graphic*> out;
    for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
        Graphic* g = *it;
        if (!g->raycastTarget() || !g->Raycast(screenPoint)) continue;
        if (!CanvasGroup::EffectOn(g->gameObject()).blocksRaycasts) continue;
        // A maskable graphic can't be hit where its mask clips it away.
        if (g->maskable())
            if (auto clip = RectMask::ClipFor(g->gameObject()); clip && !clip->Contains(screenPoint)) continue;
        out.push_back(g);
    }
    return out;
}

GameObject* EventSystem::Raycast(Vector2 screenPoint) {
    auto hits = RaycastAll(screenPoint);
    return hits.empty() ? nullptr : &hits.front()->gameObject();
}

bool EventSystem::IsPointerOverUI(int pointerId) {
    if (!Engine::Current()) return false;
    return Raycast(Input::PointerPosition(pointerId)) != nullptr;
}

// Hands out a copy, so later samples don't alter what the caller holds.
std::optional<PointerEventData> EventSystem::PointerData(int pointerId) {
    EventSystemState* s = Local::Find();
    if (!s) return std::nullopt;
    auto it = s->pointers.find(pointerId);
    if (it == s->pointers.end() || !it->second.pressed) return std::nullopt;
    return it->second.data;
}

bool EventSystem::enabled() {
    EventSystemState* s = Local::Find();
    // Without a state the answer is the default, true.
    return !s || s->enabled;
}

void EventSystem::SetEnabled(bool on) {
    if (EventSystemState* s = Local::Get()) s->enabled = on;
}

}  // namespace platform
