#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

namespace platform {

// Why a start-up step failed: a text naming the file and the field and saying what was wrong,
// shown to the user as it is.
struct Failure {
    std::string text;

    // "file: field: reason", or "file: reason" without a field.
    static Failure At(const std::string& file, const std::string& field, const std::string& reason) {
        return {file + ": " + (field.empty() ? std::string() : field + ": ") + reason};
    }
};

// What a start-up step answers (settings, content loaders): the value, or a Failure. The caller
// logs Error() and stops; nothing is thrown for content that is merely wrong.
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : _value(std::move(value)) {}
    Result(Failure failure) : _error(std::move(failure.text)) {}

    bool Ok() const { return _value.has_value(); }
    explicit operator bool() const { return Ok(); }
    // Empty when Ok().
    const std::string& Error() const { return _error; }

    // Reading the value of a failed result is a caller's mistake: it throws, with the failure's text.
    const T& Value() const& { return Checked(*this); }
    T& Value() & { return Checked(*this); }
    T&& Value() && { return std::move(Checked(*this)); }
    const T& operator*() const& { return Value(); }
    T& operator*() & { return Value(); }
    T&& operator*() && { return std::move(*this).Value(); }
    const T* operator->() const { return &Value(); }
    T* operator->() { return &Value(); }
    // Inside a Catching body: the value, or the failure thrown on to Catching.
    T& ValueOrFailure() & {
        if (!_value) throw Failure{_error};
        return *_value;
    }
    T&& ValueOrFailure() && { return std::move(ValueOrFailure()); }

private:
    template <class Self>
    static auto& Checked(Self& self) {
        if (!self._value) throw std::logic_error("Result has no value: " + self._error);
        return *self._value;
    }

    std::optional<T> _value;
    std::string _error;
};

// A step with nothing to hand back: success, or a Failure.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure) : _error(std::move(failure.text)), _ok(false) {}

    bool Ok() const { return _ok; }
    explicit operator bool() const { return Ok(); }
    const std::string& Error() const { return _error; }
    void ValueOrFailure() const {
        if (!_ok) throw Failure{_error};
    }

private:
    std::string _error;
    bool _ok = true;
};

// The failure of one result passed on as another's, its text unchanged.
template <class T>
Failure FailureOf(const Result<T>& result) {
    return Failure{result.Error()};
}

// Runs a reader whose nested steps stop at the first fault with `throw Failure{...}`, and answers
// with its value or that failure. The throw is the reader's own way out of its nesting and never
// leaves it: callers only ever see the Result.
template <class Body>
auto Catching(Body&& body) -> Result<decltype(body())> {
    try {
        if constexpr (std::is_void_v<decltype(body())>) {
            body();
            return {};
        } else {
            return body();
        }
    } catch (Failure& failure) {
        return std::move(failure);
    }
}

}  // namespace platform
