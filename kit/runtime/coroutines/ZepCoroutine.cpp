/*
 * Drives one routine from a wrapper coroutine that runs on the worker: it resumes the routine,
 * passes on each wait it asks for, and reports the end through Callback and then Finished. Start
 * and Stop steer the wrapper through shared flags.
 */
#include "kit/runtime/coroutines/ZepCoroutine.h"

#include <utility>
#include <variant>

#include "kit/runtime/coroutines/CoroutineWorker.h"
#include "platform/core/Log.h"

namespace ZephyrCoroutine {

using platform::Routine;

// Release hands over the coroutine handle, so the destructor has to destroy it.
ZepCoroutine::ZepCoroutine(std::string key, Routine routine, FinishedCallback callback)
    : Key(std::move(key)), Callback(std::move(callback)), _iEnumerator(routine.Release()) {}

ZepCoroutine::~ZepCoroutine() {
    if (_iEnumerator) _iEnumerator.destroy();
}

void ZepCoroutine::Start() {
    _running = true;
    // The wrapper holds a shared pointer, so the record outlives its removal from the registry.
    // shared_from_this requires that a shared_ptr already owns the record.
    CoroutineWorker::Instance().StartRoutine(CallWrapper(shared_from_this()));
}

// Only sets flags. A routine in a ten-second wait reports its stop when the wrapper next resumes,
// not at once.
void ZepCoroutine::Stop() {
    _running = false;
    _stopped = true;
}

Routine ZepCoroutine::CallWrapper(std::shared_ptr<ZepCoroutine> self) {
    co_yield platform::NextFrame{};
    while (self->_running) {
        Routine::Handle routine = self->_iEnumerator;
        if (!routine || routine.done()) {
            self->_running = false;
            break;
        }
        routine.resume();
        auto& promise = routine.promise();
        if (routine.done()) {
            // A failed routine is logged but still ends as finished, not as stopped.
            if (!promise.failure.empty()) {
                platform::Log::Error("Routine " + promise.identity.declaringType + "." + promise.identity.name +
                                     " failed: " + promise.failure);
            }
            self->_running = false;
            break;
        }
        // Takes the request out of the promise so that an old wait is not repeated after the next
        // resume.
        auto wait = std::exchange(promise.wait, std::monostate{});
        if (auto* w = std::get_if<platform::EndOfFrame>(&wait)) {
            co_yield *w;
        } else if (auto* w = std::get_if<platform::PhysicsStep>(&wait)) {
            co_yield *w;
        } else if (auto* w = std::get_if<platform::WaitSeconds>(&wait)) {
            co_yield *w;
        } else if (auto* w = std::get_if<platform::WaitSecondsRealtime>(&wait)) {
            co_yield *w;
        } else if (auto* w = std::get_if<platform::WaitUntil>(&wait)) {
            co_yield std::move(*w);
        } else if (auto* w = std::get_if<platform::WaitWhile>(&wait)) {
            co_yield std::move(*w);
        } else if (auto* w = std::get_if<std::shared_ptr<platform::CustomWait>>(&wait)) {
            co_yield std::move(*w);
        } else if (auto* w = std::get_if<std::shared_ptr<Routine>>(&wait)) {
            co_yield std::move(**w);
        } else {
            co_yield platform::NextFrame{};
        }
    }
    // The callback runs before Finished frees the key, so restarting the same key from inside it
    // needs override.
    if (self->Callback) self->Callback(self->_stopped);
    self->Finished.Raise(*self, self->_stopped);
}

}  // namespace ZephyrCoroutine
