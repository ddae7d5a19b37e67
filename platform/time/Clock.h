#pragma once

#include <chrono>

namespace platform {

// Source of real time for the engine, in seconds since the clock was made.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double Now() const = 0;
};

// Reads the monotonic clock: the real program.
class MonotonicClock final : public Clock {
public:
    MonotonicClock() : _start(std::chrono::steady_clock::now()) {}
    double Now() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - _start).count();
    }

private:
    std::chrono::steady_clock::time_point _start;
};

// Advances only when told: tests and fast simulation.
class ManualClock final : public Clock {
public:
    double Now() const override { return _now; }
    void Advance(double seconds) { _now += seconds; }

private:
    double _now = 0;
};

}  // namespace platform
