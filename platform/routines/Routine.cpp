/*
 * Gives routines their names, records how their bodies fail and reports their outcome. A promise
 * parses its identity from the source location it is built with, and later holds each yielded wait
 * for the scheduler to collect. Handles read the shared state and not the coroutine frame, so they
 * still answer once the frame is freed.
 */
#include "platform/routines/Routine.h"

#include <exception>

#include "platform/routines/RoutineScheduler.h"

namespace platform {

RoutineIdentity RoutineIdentity::FromSignature(std::string_view signature) {
    // "R ns::Class::Name(args)" -> declaring type "Class", name "Name". Lambdas and free functions
    // have no declaring class. GCC writes lambdas "<lambda(...)>" and anonymous namespaces
    // "{anonymous}"; clang writes "(anonymous class)::operator()" and "(anonymous namespace)".
    for (std::string_view lambda : {"<lambda", "{lambda", "(lambda", "(anonymous class)"})
        if (signature.find(lambda) != std::string_view::npos) return {"", "lambda"};
    std::string sig(signature);
    constexpr std::string_view ClangAnonymous = "(anonymous namespace)";
    // Must run before the cuts below, which look for '(' and a space; clang's spelling contains
    // both. The replacement has neither, so the loop ends.
    for (size_t at; (at = sig.find(ClangAnonymous)) != std::string::npos;)
        sig.replace(at, ClangAnonymous.size(), "{anonymous}");

    // "Routine ns::Panel::CloseAndDo(int)" is cut to "ns::Panel::CloseAndDo", then split into type
    // "Panel" and name "CloseAndDo".
    const std::string_view head = std::string_view(sig).substr(0, sig.find('('));
    const size_t space = head.rfind(' ');
    const std::string_view qualified = space == std::string_view::npos ? head : head.substr(space + 1);
    const size_t last = qualified.rfind("::");
    if (last == std::string_view::npos) return {"", std::string(qualified)};
    const std::string_view name = qualified.substr(last + 2);
    const std::string_view owner = qualified.substr(0, last);
    const size_t prev = owner.rfind("::");
    std::string_view type = prev == std::string_view::npos ? owner : owner.substr(prev + 2);
    if (type == "{anonymous}") type = {};
    return {std::string(type), std::string(name)};
}

namespace detail {

RoutinePromise::RoutinePromise(std::source_location where)
    : identity(RoutineIdentity::FromSignature(where.function_name())) {}

Routine RoutinePromise::get_return_object() { return Routine(Routine::Handle::from_promise(*this)); }

void RoutinePromise::unhandled_exception() {
    try {
        // Rethrows the exception in flight so that the handlers can sort it by type; it is kept as
        // text and goes no further.
        throw;
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (...) {
        failure = "unknown exception";
    }
}

std::suspend_always RoutinePromise::yield_value(Routine&& nested) {
    // Routine is move-only, so the wait holds it through a shared pointer, which frees the nested
    // frame if nobody takes it over.
    wait = std::make_shared<Routine>(std::move(nested));
    return {};
}

}  // namespace detail

const RoutineIdentity& Routine::Identity() const {
    // Static, so the returned reference stays valid for an empty routine.
    static const RoutineIdentity none;
    return _handle ? _handle.promise().identity : none;
}

Routine& Routine::Named(std::string declaringType, std::string name) {
    if (_handle) _handle.promise().identity = {std::move(declaringType), std::move(name)};
    return *this;
}

bool RoutineHandle::IsRunning() const {
    auto& s = _state;
    return s && s->status == RoutineStatus::Running;
}

RoutineStatus RoutineHandle::Status() const {
    auto& s = _state;
    return s ? s->status : RoutineStatus::Stopped;
}

const RoutineIdentity* RoutineHandle::Identity() const {
    auto& s = _state;
    return s ? &s->identity : nullptr;
}

void RoutineHandle::OnEnded(std::function<void(bool)> callback) const {
    auto& s = _state;
    if (!s) {
        // An empty handle counts as stopped, in line with Status().
        callback(true);
        return;
    }
    if (s->status != RoutineStatus::Running) {
        callback(s->status == RoutineStatus::Stopped);
        return;
    }
    // Kept until the routine ends, when the scheduler calls it once.
    s->onEnded.push_back(std::move(callback));
}

}  // namespace platform
