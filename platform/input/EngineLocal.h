#pragma once

#include <memory>

#include "platform/scene/Engine.h"

namespace platform {

// Per-engine state of a subsystem (input queue, UI event system ...). Made on first use for the
// current engine and owned by one of that engine's hooks, so it dies with the engine and a fresh
// engine (one per test) starts clean. `State` is constructed from `Engine&` and may add hooks of
// its own; its destructor must not touch the engine (it runs while the engine is torn down).
template <typename State>
class EngineLocal {
public:
    // The state of the current engine, made on demand; none without an engine.
    static State* Get() {
        if (auto s = _state.lock()) return s.get();
        Engine* engine = Engine::Current();
        if (!engine) return nullptr;
        auto s = std::make_shared<State>(*engine);
        _state = s;
        // The hook does nothing; it only holds the state for the engine's lifetime.
        engine->AddHook(FrameStage::Render, [s] {});
        return s.get();
    }
    // The state if it exists already; never creates one.
    static State* Find() { return _state.lock().get(); }

private:
    static inline std::weak_ptr<State> _state;
};

}  // namespace platform
