#pragma once

#include <functional>

#include "kit/runtime/ZepLog.h"
#include "platform/app/Application.h"
#include "platform/core/Event.h"
#include "platform/core/ProcessState.h"
#include "platform/routines/Routine.h"

namespace ZephyrUtils {

// The connectivity monitor: polls the platform's reachability once per second of real time and
// turns it into a has-connection flag with a change event. It probes no server.
class InternetConnectionController {
public:
    // Starts the monitor once; later calls do nothing.
    static void Initialize();
    static bool IsInitialized();

    static bool HasConnection();
    // Stores the flag and raises StatusChanged when it changed.
    static void SetHasConnection(bool value);

    // The last polled state (not reachable until the first poll).
    static platform::NetworkReachability InternetReachability();
    // Stores a polled state; a change between reachable and not reachable sets HasConnection.
    static void SetInternetReachability(platform::NetworkReachability value);

    // Runs action now when connected, else once at the next change to connected. Disconnecting
    // the returned connection cancels a pending action.
    static platform::Connection DoAfterConnectionAvailable(std::function<void()> action);

    static platform::Event<bool>& StatusChanged();
    static ZephyrLog::ZepLog& Log();

    // Stops polling and forgets every state and handler (a fresh run inside one process).
    static void Reset();

private:
    static platform::Routine PollRoutine();

    static inline platform::ResetEntry _reset{[] { Reset(); }};
};

}  // namespace ZephyrUtils
