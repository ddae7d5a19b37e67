#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "platform/core/Event.h"

namespace ZephyrUtils {

// The "do after ready" pattern shared by the kit's gates: when isReady() already holds, action
// runs at once and an empty connection comes back. Otherwise a one-shot handler waits on
// readyEvent: at the first raise after which isReady() holds it removes itself and runs action
// (a raise while not ready leaves it waiting). Disconnecting the returned connection cancels.
template <typename... Args>
platform::Connection DoAfterReady(std::function<bool()> isReady, platform::Event<Args...>& readyEvent,
                                  std::function<void()> action) {
    if (isReady()) {
        if (action) action();
        return {};
    }
    auto connection = std::make_shared<platform::Connection>();
    *connection =
        readyEvent.Subscribe([connection, isReady = std::move(isReady), action = std::move(action)](Args...) mutable {
            if (!connection->IsConnected() || !isReady()) return;
            connection->Disconnect();
            // The handler owns its captures: keep the action alive past the disconnect.
            auto run = std::move(action);
            auto keep = std::move(connection);
            if (run) run();
        });
    return *connection;
}

}  // namespace ZephyrUtils
