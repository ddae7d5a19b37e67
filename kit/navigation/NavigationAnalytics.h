#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/ProcessState.h"

namespace ZephyrNavigation {

// Analytics events of the common screens, handed to whoever routes them (the analytics router
// subscribes to Report). Parameters keep their order.
struct NavigationAnalytics {
    using Value = std::variant<int32_t, std::string>;
    using Parameters = std::vector<std::pair<std::string, Value>>;

    // (event name, parameters); the events carry no value.
    static platform::Event<const std::string&, const Parameters&>& Report() {
        static platform::StaticEvent<const std::string&, const Parameters&> event;
        return event;
    }
};

}  // namespace ZephyrNavigation
