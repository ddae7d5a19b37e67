/*
 * Gives UI tests an engine, a screen of fixed size, helpers that build canvases and images, and a
 * component that logs pointer events. Tests inject pointer samples and then run a frame to have
 * them handled. Recorders append to a list passed by reference, so several of them can share one
 * and show the order of events across objects.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/screen/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerHandlers.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace uitest {

using namespace platform;

// Records every pointer event it gets as "<object>:<event>".
class Recorder : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
public:
    // Keeps a reference, so the list must outlive the component's last event.
    explicit Recorder(std::vector<std::string>& log) : _log(log) {}
    void OnUiPointerDown(const PointerEventData& d) override { Add("Down", d); }
    void OnUiPointerUp(const PointerEventData& d) override { Add("Up", d); }
    void OnUiPointerClick(const PointerEventData& d) override { Add("Click", d); }
    void OnUiBeginDrag(const PointerEventData& d) override { Add("BeginDrag", d); }
    void OnUiDrag(const PointerEventData& d) override { Add("Drag", d); }
    void OnUiEndDrag(const PointerEventData& d) override { Add("EndDrag", d); }
    // Copy of the data from the latest event, whatever its kind.
    PointerEventData last;

private:
    void Add(const char* what, const PointerEventData& d) {
        _log.push_back(gameObject().Name() + ":" + what);
        last = d;
    }
    std::vector<std::string>& _log;
};

// Engine on the manual clock, a portrait screen at the reference resolution.
class UiFixture : public ::testing::Test {
protected:
    UiFixture() {
        // Members are initialised before this body runs, so the engine already exists here. Screen
        // size and drag threshold are static settings, set afresh for each test.
        Screen::SetSize(1080, 1920);
        EventSystem::SetPixelDragThreshold(10.0f);
    }

    Canvas& MakeCanvas(const std::string& name, int order) {
        GameObject& go = GameObject::Create(name);
        Canvas& c = go.AddComponent<Canvas>();
        c.SetSortingOrder(order);
        return c;
    }
    // An image placed by its centre in canvas units from the bottom left corner of the parent.
    Image& MakeImage(Transform& parent, const std::string& name, Vector2 center, Vector2 size) {
        GameObject& go = GameObject::Create(name, &parent);
        Image& img = go.AddComponent<Image>();
        RectTransform& rt = RectTransform::Of(go);
        // With both anchors on the parent's bottom left corner, the size delta is the full size
        // and the position counts from that corner. It names the centre only while the pivot is in
        // the middle.
        rt.SetAnchors({0, 0}, {0, 0});
        rt.SetSizeDelta(size);
        rt.SetAnchoredPosition(center);
        return img;
    }
    void Pointer(PointerPhase phase, Vector2 at) { Input::Inject(PointerSample{phase, at, 0}); }
    void Frame() { engine.RunFrame(1.0f / 60); }
    // Press and release go in before a single frame, so one call covers a whole tap.
    void Tap(Vector2 at) {
        Pointer(PointerPhase::Down, at);
        Pointer(PointerPhase::Up, at);
        Frame();
    }

    // Members are destroyed in reverse order, so `log` goes before the engine; components must not
    // write to it during engine teardown.
    Engine engine;
    std::vector<std::string> log;
};

}  // namespace uitest
