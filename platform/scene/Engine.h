#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/routines/RoutineScheduler.h"
#include "platform/scene/Component.h"
#include "platform/scene/Scene.h"
#include "platform/time/Clock.h"
#include "platform/time/Time.h"
#include "platform/tween/TweenManager.h"

namespace platform {

// Points of the frame where engine subsystems (physics, input, tweens, network, rendering) run.
enum class FrameStage {
    PhysicsSimulation,  // inside each physics step, after OnPhysicsStep: bodies and trigger volumes
    Input,              // platform events turned into pointer callbacks
    Tweens,             // after the routines of the frame
    Network,            // web request completions
    Render,             // drawing, before the end-of-frame routines
};

// The engine loop: one scene, the clocks, the component registry, routines and destruction.
// One engine exists at a time; Current() reaches it.
class Engine {
public:
    // Without a clock the engine runs on a manual clock (RunFrame/RunFor advance it).
    explicit Engine(std::unique_ptr<Clock> clock = nullptr);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* Current() { return _current; }
    static Engine& Get();

    Scene& scene() { return _scene; }
    RoutineScheduler& Routines() { return _routines; }
    Clock& clock() { return *_clock; }
    TweenManager& Tweens() { return _tweens; }

    // Advances a manual clock by dt (ignored for other clocks) and runs one frame.
    void RunFrame(float dt);
    // Runs frames of dt until `seconds` of real time have passed.
    void RunFor(float seconds, float dt = 1.0f / 60.0f);
    // Runs one frame with the real time the clock reports.
    void Frame();

    using HookId = uint64_t;
    HookId AddHook(FrameStage stage, std::function<void()> hook);
    void RemoveHook(HookId id);

    // The application's state as the platform reports it (window focus, minimised, sent to the
    // background). A change reaches the components' OnAppPause / OnAppFocus once; reporting the
    // state the application is already in sends nothing.
    void SetAppPaused(bool paused);
    void SetAppFocused(bool focused);
    bool AppPaused() const { return _appPaused; }
    bool AppFocused() const { return _appFocused; }

    // Deliver the callbacks as they are, repeats included, and record the state.
    void SendAppPause(bool paused);
    void SendAppFocus(bool focused);
    // Pauses first when the application is not paused yet, so every listener saves and banks its
    // time the way it does on the way to the background; then OnAppQuit.
    void SendAppQuit();

    void RequestQuit(int exitCode = 0) {
        _quitRequested = true;
        _exitCode = exitCode;
    }
    bool QuitRequested() const { return _quitRequested; }
    int ExitCode() const { return _exitCode; }

    size_t ComponentCount() const { return _lists[0].live; }

private:
    friend class GameObject;
    friend class Component;

    void Register(Component* c);
    void Unregister(Component* c);
    void QueueDestroy(GameObject* object, float delay);
    void QueueDestroy(Component* component, float delay);
    void RunHooks(FrameStage stage);
    void FlushBegin();
    template <typename Fn>
    void ForEachLive(detail::ComponentList which, Fn fn);
    void PhysicsSteps();
    void DestroyDue();
    void CompactRegistry();

    struct Hook {
        HookId id;
        FrameStage stage;
        // Shared so that a hook that removes itself (or others) while it runs stays alive until it
        // returns, without a copy of its function on every call.
        std::shared_ptr<const std::function<void()>> fn;
    };
    struct PendingObject {
        Ref<GameObject> object;
        double due;
    };
    struct PendingComponent {
        Ref<Component> component;
        double due;
    };

    static inline Engine* _current = nullptr;

    std::unique_ptr<Clock> _clock;
    ManualClock* _manual = nullptr;
    double _lastReal = 0;
    double _accumulator = 0;
    Scene _scene;
    RoutineScheduler _routines;
    TweenManager _tweens;  // destroyed before the scene: dropped tweens run no callbacks
    // One of the component lists: creation order, null holes compacted later.
    struct ComponentRoster {
        std::vector<Component*> items;
        size_t live = 0;
    };
    ComponentRoster _lists[detail::kComponentLists];
    std::vector<Ref<Component>> _pendingBegin;
    std::vector<std::shared_ptr<const std::function<void()>>> _stageHooks;  // reused by RunHooks
    // The scene's shape when the pending list was last gone through. Components left in it wait
    // disabled or inactive; only a change of shape (enabling, activation, a new component) can
    // make one of them ready.
    uint64_t _pendingBeginShape = 0;
    int _iterating = 0;
    std::vector<Hook> _hooks;
    HookId _nextHook = 0;
    std::vector<PendingObject> _destroyObjects;
    std::vector<PendingComponent> _destroyComponents;
    bool _quitRequested = false;
    int _exitCode = 0;
    bool _appPaused = false;
    bool _appFocused = true;
    bool _shuttingDown = false;
};

}  // namespace platform
