#include "platform/routines/Routine.h"

#include <exception>

#include "platform/routines/RoutineScheduler.h"

namespace platform {

RoutineIdentity RoutineIdentity::FromSignature(std::string_view sig) {
    // "R ns::Class::Name(args)" -> declaring type "Class", name "Name". Lambdas ("...::<lambda(...)>")
    // and free functions have no declaring class.
    if (sig.find("<lambda") != std::string_view::npos || sig.find("{lambda") != std::string_view::npos) {
        return {"", "lambda"};
    }
    size_t paren = sig.find('(');
    std::string_view head = sig.substr(0, paren);
    size_t space = head.rfind(' ');
    std::string_view qualified = space == std::string_view::npos ? head : head.substr(space + 1);
    size_t last = qualified.rfind("::");
    if (last == std::string_view::npos) return {"", std::string(qualified)};
    std::string_view name = qualified.substr(last + 2);
    std::string_view owner = qualified.substr(0, last);
    size_t prev = owner.rfind("::");
    std::string_view type = prev == std::string_view::npos ? owner : owner.substr(prev + 2);
    if (type == "{anonymous}" || type == "(anonymous namespace)") type = {};
    return {std::string(type), std::string(name)};
}

namespace detail {

RoutinePromise::RoutinePromise(std::source_location where)
    : identity(RoutineIdentity::FromSignature(where.function_name())) {}

Routine RoutinePromise::get_return_object() {
    return Routine(Routine::Handle::from_promise(*this));
}

void RoutinePromise::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (...) {
        failure = "unknown exception";
    }
}

std::suspend_always RoutinePromise::yield_value(Routine&& nested) {
    wait = std::make_shared<Routine>(std::move(nested));
    return {};
}

}  // namespace detail

const RoutineIdentity& Routine::Identity() const {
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
        callback(true);
        return;
    }
    if (s->status != RoutineStatus::Running) {
        callback(s->status == RoutineStatus::Stopped);
        return;
    }
    s->onEnded.push_back(std::move(callback));
}

}  // namespace platform
