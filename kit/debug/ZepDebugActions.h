#pragma once

#include <cstdint>
#include <string>

#include "kit/runtime/ZepLog.h"
#include "platform/core/ProcessState.h"

namespace ZephyrUtils {

// The kit's side of the developer options: backend values shown and edited in the debug panel,
// the A/B test update, the analytics test events and the full wipe of stored data.
class ZepDebugActions {
public:
    static constexpr const char* NotInitializedText = "Not Initialized yet.";

    // ZepGm.PlayerId in decimal, or "Not Initialized yet." while it is 0.
    static std::string PlayerIdText();
    // "GM : " + the backend base URL.
    static std::string ConnectedServerText();

    // ZepGm.Config's A/B test values; 0 and no change without a config.
    static int32_t AbTestId();
    static void SetAbTestId(int32_t value);
    static int32_t AbTestGroup();
    static void SetAbTestGroup(int32_t value);

    // Sends the assignment to the backend; once it confirms, wipes every stored value and quits
    // so the next start is a fresh installation with it. A failure changes nothing.
    static void UpdateAbTest(int32_t abTestId, int32_t abTestGroup);

    // "Test Event 1" with TestKey1 = "TestValue1", TestKey2 = 33.
    static void SendStringAndIntParameter();
    // "Test Event 2" with TestKey1 = "TestValue1", TestKey2 = "TestValue2".
    static void SendOnlyStringParameter();

    // Deletes every value in the preferences store and asks the program to quit.
    static void ClearPreferencesAndQuit();
    // Whether a wipe asked for a quit in this run.
    static bool IsWipePending() { return _wipePending; }
    // Components still write on their way out (dirty stats, last-active date) after the quit
    // request: the program calls this after the quit callbacks ran to finish the wipe.
    static void CompletePendingWipe();

    static ZephyrLog::ZepLog& Log();
    static void Reset() { _wipePending = false; }

private:
    static inline bool _wipePending = false;
    static inline platform::ResetEntry _reset{[] { Reset(); }};
};

}  // namespace ZephyrUtils
