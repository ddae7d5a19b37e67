#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "platform/core/Event.h"

namespace platform {

// The one registry of process-wide state: static events, hook slots, static facades and their
// stores, singletons' instances. Each piece registers how to go back to its start where it is
// declared, mostly by being one of the types below; ResetAll() brings the whole process back
// to a fresh start, so a test leaves nothing behind for the next one.
class ProcessState {
public:
    // Registers a reset; the id removes it again.
    static uint64_t Add(std::function<void()> reset);
    static void Remove(uint64_t id);
    // Runs every registered reset, the latest registered first.
    static void ResetAll();
    static size_t Count();
};

// Registers a reset for as long as it lives; a class holds one as a static member beside the
// state it resets.
class ResetEntry {
public:
    explicit ResetEntry(std::function<void()> reset) : _id(ProcessState::Add(std::move(reset))) {}
    ~ResetEntry() { ProcessState::Remove(_id); }
    ResetEntry(const ResetEntry&) = delete;
    ResetEntry& operator=(const ResetEntry&) = delete;

private:
    uint64_t _id;
};

// A static event: the registry drops its handlers.
template <typename... Args>
class StaticEvent : public Event<Args...> {
public:
    StaticEvent() : _entry([this] { this->Clear(); }) {}

private:
    ResetEntry _entry;
};

// A static hook slot (a std::function filled from far away): the registry empties it.
template <typename Signature>
class StaticHook : public std::function<Signature> {
public:
    StaticHook() : _entry([this] { std::function<Signature>::operator=(nullptr); }) {}
    using std::function<Signature>::operator=;

    // Empties the slot and hands over what it held.
    std::function<Signature> Take() { return std::exchange(static_cast<std::function<Signature>&>(*this), nullptr); }

private:
    ResetEntry _entry;
};

// A static value: the registry sets it back to the value it started with.
template <typename T>
class StaticValue {
public:
    StaticValue() : StaticValue(T{}) {}
    explicit StaticValue(T initial)
        : _initial(initial), _value(std::move(initial)), _entry([this] { _value = _initial; }) {}
    StaticValue& operator=(T value) {
        _value = std::move(value);
        return *this;
    }
    operator const T&() const { return _value; }  // NOLINT: reads as the value by design
    T& Value() { return _value; }
    const T& Value() const { return _value; }
    T* operator->() { return &_value; }
    const T* operator->() const { return &_value; }

private:
    T _initial;
    T _value;
    ResetEntry _entry;
};

}  // namespace platform
