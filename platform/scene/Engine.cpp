/*
 * Drives each frame in a fixed order: physics steps, input hooks, component frame callbacks,
 * routines, tweens, later hooks, end-of-frame routines, then due destructions. A registered
 * component waits in the begin queue until a flush finds it active, and ForEachLive skips it until
 * it has begun. Removal leaves a null slot in a list, and slots close up only when no loop is
 * running, so the positions held by loops and components stay valid.
 */
#include "platform/scene/Engine.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "platform/scene/SceneShape.h"

namespace platform {

namespace {
// The component distance is the larger because an object's address is read out of its component:
// slot 8 is requested at i = 0, and its object at i = 4.
constexpr size_t kComponentAhead = 8, kObjectAhead = 4;
}  // namespace

// Without a clock, a manual one is made: _clock owns it and _manual lets RunFrame advance it by
// dt.
Engine::Engine(std::unique_ptr<Clock> clock) {
    if (_current) throw std::logic_error("Only one Engine may exist at a time");
    _current = this;
    if (!clock) {
        auto manual = std::make_unique<ManualClock>();
        _manual = manual.get();
        clock = std::move(manual);
    }
    _clock = std::move(clock);
    _lastReal = _clock->Now();
    Time::Reset();
    TweenManager::SetCurrent(&_tweens);
}

Engine::~Engine() {
    _shuttingDown = true;
    _routines.StopAll();
    _scene.DestroyAll();
    // Callbacks run by the teardown may start routines again, so these are stopped too.
    _routines.StopAll();
    if (TweenManager::Current() == &_tweens) TweenManager::SetCurrent(nullptr);
    // Cleared last, because component destructors unregister through the current engine.
    _current = nullptr;
}

Engine& Engine::Get() {
    if (!_current) throw std::logic_error("No Engine exists: create one before scene objects");
    return *_current;
}

void Engine::RunFrame(float dt) {
    if (_manual) _manual->Advance(dt);
    Frame();
}

void Engine::RunFor(float seconds, float dt) {
    // The small margin keeps rounding from adding a frame: from time 0, 0.5 seconds at 0.25 ends
    // after two frames, provided the frame clamp allows 0.25.
    double end = Time::Mutable().unscaledTime + seconds - 1e-6;
    while (Time::Mutable().unscaledTime < end) RunFrame(dt);
}

Engine::HookId Engine::AddHook(FrameStage stage, std::function<void()> hook) {
    // The shared pointer keeps a hook's function alive if it removes itself while running, and
    // gives RunHooks an identity to look for.
    _hooks.push_back({++_nextHook, stage, std::make_shared<const std::function<void()>>(std::move(hook))});
    return _nextHook;
}

void Engine::RemoveHook(HookId id) {
    std::erase_if(_hooks, [id](const Hook& h) { return h.id == id; });
}

void Engine::RunHooks(FrameStage stage) {
    // Hooks may add or remove hooks while they run: the stage's hooks are taken first, and one
    // removed meanwhile is skipped. A hook may run the hooks of another stage, so the reused list
    // is borrowed for the call.
    std::vector<std::shared_ptr<const std::function<void()>>> hooks = std::move(_stageHooks);
    hooks.clear();
    for (auto& h : _hooks)
        if (h.stage == stage) hooks.push_back(h.fn);
    for (const auto& fn : hooks)
        if (std::any_of(_hooks.begin(), _hooks.end(), [&fn](const Hook& h) { return h.fn == fn; })) (*fn)();
    // Drops the references now, so removed hooks release what they captured, while the capacity is
    // kept for the next call.
    hooks.clear();
    _stageHooks = std::move(hooks);
}

void Engine::Register(Component* c) {
    const bool listed[detail::kComponentLists] = {true, c->_callsFrame, c->_callsPhysicsStep};
    for (int l = 0; l < detail::kComponentLists; ++l) {
        if (!listed[l]) continue;
        ComponentRoster& list = _lists[l];
        c->_listIndex[l] = static_cast<int>(list.items.size());
        list.items.push_back(c);
        ++list.live;
    }
    _pendingBegin.emplace_back(c);
}

// A second call returns at once, so a component unregistered by DestroyDue can do so again from
// its destructor. Slots are nulled rather than erased because a ForEachLive loop may be walking
// the list.
void Engine::Unregister(Component* c) {
    if (c->_listIndex[0] < 0) return;
    for (int l = 0; l < detail::kComponentLists; ++l) {
        ComponentRoster& list = _lists[l];
        const int at = std::exchange(c->_listIndex[l], -1);
        if (at >= 0 && static_cast<size_t>(at) < list.items.size() && list.items[at] == c) {
            list.items[at] = nullptr;
            --list.live;
        }
    }
    _routines.StopAllFor(c);
}

template <typename Fn>
void Engine::ForEachLive(detail::ComponentList which, Fn fn) {
    // A depth rather than a flag, since a callback can start another loop; only the outermost one
    // may compact.
    ++_iterating;
    // By reference: components created by a callback join the list, and are not visited now.
    const std::vector<Component*>& components = _lists[static_cast<int>(which)].items;
    const size_t count = components.size();
    for (size_t i = 0; i < count; ++i) {
        // Components and their objects lie apart on the heap: ask for a component some places
        // ahead, and for the object of one nearer, found through its component asked for before.
        if (i + kComponentAhead < count) __builtin_prefetch(components[i + kComponentAhead]);
        if (i + kObjectAhead < count)
            if (const Component* next = components[i + kObjectAhead]) __builtin_prefetch(next->_gameObject);
        Component* c = components[i];
        // IsActiveAndEnabled, spelled out: this runs for every component twice a frame.
        if (c && c->_begun && c->_enabled && !c->_destroyRequested && c->_gameObject &&
            c->_gameObject->ActiveInHierarchy())
            fn(*c);
    }
    --_iterating;
    CompactRegistry();
}

void Engine::FlushBegin() {
    if (_pendingBegin.empty() || SceneShape::Version() == _pendingBeginShape) return;
    // Recorded before any OnBegin runs, so a shape change made by one of them leads the next flush
    // to look again.
    _pendingBeginShape = SceneShape::Version();
    // OnBegin of one component may create others: they wait for the next flush.
    auto pending = std::move(_pendingBegin);
    _pendingBegin.clear();
    for (auto& ref : pending) {
        Component* c = ref.Get();
        if (!c || c->_begun || c->_destroyRequested) continue;
        if (!c->IsActiveAndEnabled()) {
            // Still inactive, so it stays queued until a later shape change.
            _pendingBegin.push_back(ref);
            continue;
        }
        c->_begun = true;
        c->OnBegin();
    }
}

void Engine::PhysicsSteps() {
    auto& t = Time::Mutable();
    if (t.timeScale <= 0.0f) return;
    _accumulator += t.deltaTime;
    const double step = t.fixedDeltaTime;
    // Whole steps are taken and the rest carries over: with a step of 0.02, a delta of 0.05 runs
    // two steps and leaves 0.01. The margin accepts a step that rounding left just short.
    while (_accumulator + 1e-7 >= step) {
        _accumulator -= step;
        t.fixedTime += step;
        t.inPhysicsStep = true;
        FlushBegin();
        ForEachLive(detail::ComponentList::PhysicsStep, [](Component& c) { c.OnPhysicsStep(); });
        RunHooks(FrameStage::PhysicsSimulation);
        t.inPhysicsStep = false;
        _routines.ResumeAfterPhysicsStep();
        // A callback may have set the time scale to zero; steps still owed stay in the
        // accumulator.
        if (t.timeScale <= 0.0f) break;
    }
}

void Engine::Frame() {
    auto& t = Time::Mutable();
    double now = _clock->Now();
    float raw = static_cast<float>(now - _lastReal);
    _lastReal = now;
    // A clock that went backwards counts as zero, and a long stall is cut: with a maximum of 0.1,
    // a 2 second gap advances time by 0.1 and the rest is dropped, as _lastReal has already moved
    // on.
    float unscaled = std::clamp(raw, 0.0f, t.maximumDeltaTime);
    t.unscaledDeltaTime = unscaled;
    t.unscaledTime += unscaled;
    t.deltaTime = unscaled * t.timeScale;
    t.time += t.deltaTime;
    ++t.frameCount;

    PhysicsSteps();
    RunHooks(FrameStage::Input);
    // Physics steps and input hooks may have made components active, so the queue is flushed again
    // even when a step has just done it.
    FlushBegin();
    ForEachLive(detail::ComponentList::Frame, [](Component& c) { c.OnFrame(); });
    _routines.ResumeFrame();
    _tweens.Update(t.deltaTime, t.unscaledDeltaTime);
    RunHooks(FrameStage::Tweens);
    RunHooks(FrameStage::Network);
    RunHooks(FrameStage::Render);
    _routines.ResumeEndOfFrame();
    DestroyDue();
}

void Engine::QueueDestroy(GameObject* object, float delay) {
    // Due times follow scaled time, so a delayed destruction waits while the time scale is zero. A
    // negative delay counts as zero.
    _destroyObjects.push_back({Ref<GameObject>(object), Time::Mutable().time + std::max(delay, 0.0f)});
}

void Engine::QueueDestroy(Component* component, float delay) {
    _destroyComponents.push_back({Ref<Component>(component), Time::Mutable().time + std::max(delay, 0.0f)});
}

void Engine::DestroyDue() {
    double now = Time::Mutable().time;
    // Due entries are moved out before anything is destroyed, because the callbacks may queue more
    // and change the list being filtered. References are kept, as destroying one object can take
    // others with it.
    std::vector<Ref<GameObject>> objects;
    std::erase_if(_destroyObjects, [&](PendingObject& p) {
        if (!p.object) return true;
        if (p.due > now + 1e-9) return false;
        objects.push_back(p.object);
        return true;
    });
    for (auto& o : objects)
        if (o) GameObject::DestroyImmediate(o.Get());

    std::vector<Ref<Component>> components;
    std::erase_if(_destroyComponents, [&](PendingComponent& p) {
        if (!p.component) return true;
        if (p.due > now + 1e-9) return false;
        components.push_back(p.component);
        return true;
    });
    for (auto& ref : components) {
        Component* c = ref.Get();
        if (!c || c->_destroyRequested) continue;
        // Set before the callbacks, so that StartRoutine refuses new routines and SetEnabled sends
        // no further notifications.
        c->_destroyRequested = true;
        SceneShape::Changed();
        _routines.StopAllFor(c);
        if (c->_activatedNotified) {
            c->_activatedNotified = false;
            c->OnDeactivated();
        }
        if (c->_created) c->OnDestroyed();
        Unregister(c);
        if (ref) {
            auto& list = c->_gameObject->_components;
            std::erase_if(list, [c](auto& u) { return u.get() == c; });
        }
    }
}

// Compacts a list once it has 64 holes, or once it has at least 64 slots and no more than half are
// live: 100 slots with 50 live are compacted, with 60 live they are not.
void Engine::CompactRegistry() {
    if (_iterating > 0) return;
    for (int l = 0; l < detail::kComponentLists; ++l) {
        ComponentRoster& list = _lists[l];
        const size_t size = list.items.size();
        if (list.live == size) continue;
        // Compacting only when holes dominate keeps indices stable most frames.
        if ((size < 64 || list.live * 2 > size) && size - list.live < 64) continue;
        // The write position never passes the read position, so survivors move down in place and
        // keep their creation order.
        size_t w = 0;
        for (Component* c : list.items) {
            if (!c) continue;
            c->_listIndex[l] = static_cast<int>(w);
            list.items[w++] = c;
        }
        list.items.resize(w);
    }
}

void Engine::SetAppPaused(bool paused) {
    if (paused != _appPaused) SendAppPause(paused);
}

void Engine::SetAppFocused(bool focused) {
    if (focused != _appFocused) SendAppFocus(focused);
}

void Engine::SendAppPause(bool paused) {
    _appPaused = paused;
    ForEachLive(detail::ComponentList::All, [paused](Component& c) { c.OnAppPause(paused); });
}

void Engine::SendAppFocus(bool focused) {
    _appFocused = focused;
    ForEachLive(detail::ComponentList::All, [focused](Component& c) { c.OnAppFocus(focused); });
}

void Engine::SendAppQuit() {
    // Goes through the setter, so an app that is already paused gets no second OnAppPause before
    // OnAppQuit.
    SetAppPaused(true);
    ForEachLive(detail::ComponentList::All, [](Component& c) { c.OnAppQuit(); });
}

}  // namespace platform
