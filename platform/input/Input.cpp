/*
 * Queues raw pointer and key samples and turns them, once per frame, into held state, one-frame
 * press and release flags, and events. Inject creates the engine's state on demand and appends to
 * its queue; the hook that state adds at the input stage drains the queue through Apply, in
 * arrival order. The queries look the state up without creating it, so before the first sample
 * they answer false, zero or the origin. A flag set by one Process call stays readable until the
 * next one clears it.
 */
#include "platform/input/Input.h"
#include "platform/core/ProcessState.h"

#include <map>
#include <set>
#include <variant>

#include <optional>

#include "platform/app/Application.h"
#include "platform/core/Log.h"
#include "platform/input/EngineLocal.h"

namespace platform {

namespace {

struct PointerState {
    Vector2 position;
    bool down = false;
    bool pressedThisFrame = false;
    bool releasedThisFrame = false;
};

// One engine's input: the queue and what the processed samples left behind.
struct InputState {
    explicit InputState(Engine& engine) {
        // The hook captures `this`, so the state must stay at one address; EngineLocal allocates
        // it on the heap and holds it in another hook of the same engine.
        engine.AddHook(FrameStage::Input, [this] { Process(); });
    }

    void Process() {
        // Only the one-frame flags are cleared. Entries are never erased, which is how a lifted
        // pointer keeps its last position.
        for (auto& [id, p] : pointers) p.pressedThisFrame = p.releasedThisFrame = false;
        keysDownThisFrame.clear();
        // Samples injected by handlers while processing wait for the next frame.
        auto batch = std::move(queue);
        // A moved-from vector has no guaranteed content, so it is emptied explicitly. Handlers can
        // then append to `queue` without disturbing the loop over `batch`.
        queue.clear();
        for (auto& item : batch) {
            if (auto* p = std::get_if<PointerSample>(&item))
                Apply(*p);
            else
                Apply(std::get<KeySample>(item));
        }
    }

    // With multi-touch off the first pointer down is the only one tracked until it lifts; the
    // others reach neither the pointer state nor the UI. A pointer held since before the switch
    // went off is adopted by its next sample.
    bool Tracks(const PointerSample& s) {
        if (Application::MultiTouchEnabled()) {
            // Forgetting the tracked pointer here means that switching multi-touch off later
            // starts with a new choice.
            tracked.reset();
            return true;
        }
        if (!tracked) {
            auto held = pointers.find(s.pointerId);
            // Uses find so that a refused sample leaves no entry behind. Example: 0 goes down, 1
            // goes down and is dropped, 0 lifts; moves of 1 are still refused, since it was never
            // recorded as down, until it sends a new Down.
            if (s.phase != PointerPhase::Down && (held == pointers.end() || !held->second.down)) return false;
            tracked = s.pointerId;
        }
        if (s.pointerId != *tracked) return false;
        // The lift itself is still accepted, otherwise the pointer would stay held; only the
        // samples after it may pick another pointer.
        if (s.phase == PointerPhase::Up) tracked.reset();
        return true;
    }

    void Apply(const PointerSample& s) {
        if (!Tracks(s)) return;
        PointerState& p = pointers[s.pointerId];
        p.position = s.position;
        // A Down and an Up in one batch leave `down` false but both flags set, so a quick tap is
        // still noticed through the flags.
        if (s.phase == PointerPhase::Down) {
            p.down = true;
            p.pressedThisFrame = true;
        } else if (s.phase == PointerPhase::Up) {
            p.down = false;
            p.releasedThisFrame = true;
        }
        // Raised last, so handlers that query Input see this sample already applied.
        Input::PointerProcessed().Raise(s);
    }

    void Apply(const KeySample& k) {
        if (k.down) {
            // A second down without an up between them is a key repeat: the key stays held, but no
            // flag is set and no event is raised.
            bool repeat = keysHeld.contains(k.key);
            keysHeld.insert(k.key);
            if (repeat) return;
            keysDownThisFrame.insert(k.key);
            Input::KeyDown().Raise(k.key);
            if (k.key == KeyCode::Escape || k.key == KeyCode::Back) Input::BackButtonPressed().Raise();
        } else {
            // An up for a key that was not held raises nothing, which keeps KeyUp paired with an
            // earlier KeyDown.
            if (keysHeld.erase(k.key) > 0) Input::KeyUp().Raise(k.key);
        }
    }

    std::vector<std::variant<PointerSample, KeySample>> queue;
    std::map<int, PointerState> pointers;
    std::optional<int> tracked;  // the one pointer followed while multi-touch is off
    std::set<KeyCode> keysHeld;
    std::set<KeyCode> keysDownThisFrame;
};

using Local = EngineLocal<InputState>;

// The result points into the map and stays valid when other pointers are added, because map nodes
// do not move. It must not outlive the engine's state.
const PointerState* Pointer(int id) {
    InputState* s = Local::Find();
    if (!s) return nullptr;
    auto it = s->pointers.find(id);
    return it == s->pointers.end() ? nullptr : &it->second;
}

}  // namespace

void Input::Inject(const PointerSample& sample) {
    InputState* s = Local::Get();
    if (!s) {
        Log::Warning("Input: pointer sample dropped, no engine is running");
        return;
    }
    s->queue.emplace_back(sample);
}

void Input::Inject(const KeySample& sample) {
    InputState* s = Local::Get();
    if (!s) {
        Log::Warning("Input: key sample dropped, no engine is running");
        return;
    }
    s->queue.emplace_back(sample);
}

Vector2 Input::mousePosition() { return PointerPosition(0); }

Vector2 Input::PointerPosition(int pointerId) {
    const PointerState* p = Pointer(pointerId);
    return p ? p->position : Vector2{};
}

// `button` is looked up as a pointer id, so 1 asks about the pointer with id 1.
bool Input::GetMouseButton(int button) {
    const PointerState* p = Pointer(button);
    return p && p->down;
}

bool Input::GetMouseButtonDown(int button) {
    const PointerState* p = Pointer(button);
    return p && p->pressedThisFrame;
}

bool Input::GetMouseButtonUp(int button) {
    const PointerState* p = Pointer(button);
    return p && p->releasedThisFrame;
}

int Input::touchCount() {
    InputState* s = Local::Find();
    if (!s) return 0;
    int n = 0;
    for (auto& [id, p] : s->pointers) n += p.down ? 1 : 0;
    return n;
}

bool Input::GetKey(KeyCode key) {
    InputState* s = Local::Find();
    return s && s->keysHeld.contains(key);
}

bool Input::GetKeyDown(KeyCode key) {
    InputState* s = Local::Find();
    return s && s->keysDownThisFrame.contains(key);
}

// The event lives outside InputState, so listeners can connect before any input state exists.
Event<const PointerSample&>& Input::PointerProcessed() {
    static StaticEvent<const PointerSample&> e;
    return e;
}

Event<KeyCode>& Input::KeyDown() {
    static StaticEvent<KeyCode> e;
    return e;
}

Event<KeyCode>& Input::KeyUp() {
    static StaticEvent<KeyCode> e;
    return e;
}

Event<>& Input::BackButtonPressed() {
    static StaticEvent<> e;
    return e;
}

// During processing this counts just the samples injected by handlers, as the current batch has
// already left the queue.
size_t Input::PendingCount() {
    InputState* s = Local::Find();
    return s ? s->queue.size() : 0;
}

void Input::EnsureAttached() { Local::Get(); }

}  // namespace platform
