#pragma once

#include "platform/core/ProcessState.h"

#include <cstdint>
#include <string>

namespace platform {

// The GameAnalytics service as the game sees it: a custom user id, initialization, and design
// events by identifier. Sent events are written to the GameAnalytics outbox.
class GameAnalyticsSdk {
public:
    // Must come before Initialize to be used for the session; later changes are refused.
    static void SetCustomId(const std::string& userId);
    static void Initialize();
    static bool IsInitialized() { return _initialized; }
    static const std::string& CustomId() { return _customId; }

    // A design event "part1:part2:...". Before initialization the event is refused with a
    // warning, as the service does; returns whether it was written.
    static bool NewDesignEvent(const std::string& eventId);

    static void Reset();

private:
    static inline bool _initialized = false;
    static inline std::string _customId;
    static inline int64_t _sequence = 0;
    static inline ResetEntry _reset{[] { Reset(); }};
};

}  // namespace platform
