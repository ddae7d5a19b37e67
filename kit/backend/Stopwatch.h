#pragma once

#include <algorithm>

#include "platform/time/Time.h"

namespace ZephyrGM {

// An elapsed-time counter on the engine's real (unscaled) clock, so play time is measured the
// same way on the device and on a test's manual clock.
class Stopwatch {
public:
    static Stopwatch StartNew() {
        Stopwatch watch;
        watch.Start();
        return watch;
    }

    bool IsRunning() const { return _running; }
    void Start() {
        if (_running) return;
        _running = true;
        _startedAt = Now();
    }
    void Stop() {
        if (!_running) return;
        _banked += Segment();
        _running = false;
    }
    // Stops and clears.
    void Reset() {
        _running = false;
        _banked = 0;
    }
    void Restart() {
        Reset();
        Start();
    }
    double ElapsedSeconds() const { return _banked + (_running ? Segment() : 0.0); }

private:
    static double Now() { return platform::Time::unscaledTime(); }
    // A new engine starts its clock again at 0: a segment never runs backwards.
    double Segment() const { return std::max(0.0, Now() - _startedAt); }

    bool _running = false;
    double _startedAt = 0;
    double _banked = 0;
};

}  // namespace ZephyrGM
