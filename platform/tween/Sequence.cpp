/*
 * Builds timelines through a handle that does not own them. Create gives the sequence core to the
 * current manager; each building call then locks the handle, forwards to the core and logs the
 * reason if the core refuses. Every call returns the same handle, even after a refusal, so a chain
 * carries on.
 */
#include "platform/tween/Sequence.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/internal/SequenceCore.h"

namespace platform {

namespace {

// `fn` returns an empty string for success or the reason for refusal. A missing core is passed
// over without a log, and the IsSequence test is what makes the downcast valid.
template <class Fn>
void Edit(const std::weak_ptr<internal::TweenCore>& weak, const char* what, Fn&& fn) {
    auto core = weak.lock();
    if (!core || !core->IsSequence()) return;
    std::string why = fn(static_cast<internal::SequenceCore&>(*core));
    if (!why.empty()) Log::Error(std::string("Sequence ") + what + " refused: " + why);
}

}  // namespace

Sequence Sequence::Create() {
    TweenManager* manager = TweenManager::Current();
    if (!manager) {
        Log::Error("Sequence created with no TweenManager current: it will not run");
        return Sequence();
    }
    auto core = std::make_shared<internal::SequenceCore>();
    // Taken before the move below, which empties `core`. The handle is weak, so the manager's
    // reference keeps the sequence alive.
    Sequence handle(core);
    manager->Add(std::move(core));
    return handle;
}

Sequence& Sequence::Append(const TweenHandle& tween) {
    // An empty handle, or one whose core is gone, locks to null, and that null is passed on to the
    // core's Append.
    Edit(_core, "Append", [&](internal::SequenceCore& s) { return s.Append(tween._core.lock()); });
    return *this;
}

Sequence& Sequence::Prepend(const TweenHandle& tween) {
    Edit(_core, "Prepend", [&](internal::SequenceCore& s) { return s.Prepend(tween._core.lock()); });
    return *this;
}

Sequence& Sequence::Join(const TweenHandle& tween) {
    Edit(_core, "Join", [&](internal::SequenceCore& s) { return s.Join(tween._core.lock()); });
    return *this;
}

Sequence& Sequence::Insert(float atTime, const TweenHandle& tween) {
    Edit(_core, "Insert", [&](internal::SequenceCore& s) { return s.Insert(atTime, tween._core.lock()); });
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    Edit(_core, "AppendInterval", [&](internal::SequenceCore& s) { return s.AppendInterval(seconds); });
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
    Edit(_core, "PrependInterval", [&](internal::SequenceCore& s) { return s.PrependInterval(seconds); });
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    Edit(_core, "AppendCallback",
         [&](internal::SequenceCore& s) { return s.AppendCallback(internal::MakeCallback(std::move(callback))); });
    return *this;
}

Sequence& Sequence::InsertCallback(float atTime, std::function<void()> callback) {
    Edit(_core, "InsertCallback", [&](internal::SequenceCore& s) {
        return s.InsertCallback(atTime, internal::MakeCallback(std::move(callback)));
    });
    return *this;
}

}  // namespace platform
