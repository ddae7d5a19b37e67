#pragma once

#include <functional>
#include <utility>

#include "platform/routines/CustomWait.h"
#include "platform/time/Time.h"

namespace ZephyrGM {

// Waits until the condition holds or the time-out (game time) has run out, whichever is first.
// Each poll first takes the frame's duration off the remaining time.
class WaitUntilWithTimeout : public platform::CustomWait {
public:
    WaitUntilWithTimeout(float timeout, std::function<bool()> condition)
        : _remaining(timeout), _condition(std::move(condition)) {}

    bool KeepWaiting() const override {
        _remaining -= platform::Time::deltaTime();
        return !(_remaining <= 0.0f || (_condition && _condition()));
    }

private:
    mutable float _remaining;
    std::function<bool()> _condition;
};

}  // namespace ZephyrGM
