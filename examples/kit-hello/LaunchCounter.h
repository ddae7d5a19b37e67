#pragma once

#include <cstdint>

namespace kithello {

// The program's one stat: how often it was started on this device, kept by the kit's stats store.
class LaunchCounter {
public:
    // The stat's key, and so its key in the preferences store.
    static constexpr const char* Key = "LaunchCount";

    // Registers the stat (loading the stored value), counts this launch and saves it at once, so
    // a killed run still counts. Needs the preferences store open. Returns the new count.
    static int32_t CountLaunch();
    // The count of this run (0 before CountLaunch).
    static int32_t Count();
};

}  // namespace kithello
