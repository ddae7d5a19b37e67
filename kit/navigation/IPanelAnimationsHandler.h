#pragma once

#include "platform/core/Event.h"

namespace ZephyrNavigation {

// Implemented by a panel view whose entry animations others may wait for.
class IPanelAnimationsHandler {
public:
    virtual ~IPanelAnimationsHandler() = default;
    // Raised with whether the animations were skipped.
    virtual platform::Event<bool>& AllAnimationsFinished() = 0;
    virtual bool IsAnimationsFinished() const = 0;
};

}  // namespace ZephyrNavigation
