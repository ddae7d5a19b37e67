#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/core/Event.h"
#include "platform/routines/Routine.h"

namespace ZephyrCoroutine {

// One keyed routine: the wrapped routine, the caller's finished callback and the wrapper that
// steps it on the host component.
class ZepCoroutine : public std::enable_shared_from_this<ZepCoroutine> {
public:
    using FinishedCallback = std::function<void(bool isStopped)>;

    ZepCoroutine(std::string key, platform::Routine routine, FinishedCallback callback = {});
    ~ZepCoroutine();
    ZepCoroutine(const ZepCoroutine&) = delete;
    ZepCoroutine& operator=(const ZepCoroutine&) = delete;

    std::string Key;
    FinishedCallback Callback;
    // Raised when the wrapper ends, after Callback.
    platform::Event<ZepCoroutine&, bool> Finished;

    // Marks the record running and starts the wrapper on the host component.
    void Start();
    // Only flags the record; the wrapper notices when its current wait ends.
    void Stop();
    bool Running() const { return _running; }
    bool HasRoutine() const { return static_cast<bool>(_iEnumerator); }

    // The engine routine that runs the wrapped one: waits a frame, then advances it a step at a
    // time, passing each of its waits on to the engine.
    static platform::Routine CallWrapper(std::shared_ptr<ZepCoroutine> self);

private:
    platform::Routine::Handle _iEnumerator;
    bool _running = false;
    bool _stopped = false;
};

}  // namespace ZephyrCoroutine
