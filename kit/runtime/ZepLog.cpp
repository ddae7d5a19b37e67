/*
 * Filters log lines by the master switch and the logger's own threshold, then formats them and
 * hands them to the platform log channel for their level.
 */
#include "kit/runtime/ZepLog.h"

#include "platform/core/Log.h"

namespace ZephyrLog {

ZepLog::ZepLog(const std::string& componentName, DebugLevels debugLevel)
    : DebugLevel(debugLevel), _componentName(componentName.empty() ? std::string() : "[" + componentName + "] ") {}

bool ZepLog::Passes(DebugLevels level) const {
    // With a threshold of Warning (20), an Error line (40) passes and an Info line (10) is
    // dropped.
    return IsDebugModeOn && static_cast<int>(DebugLevel) <= static_cast<int>(level);
}

// Name "Net", prefix "Rx" and text "ok" give "[Net] [Rx]: ok"; without the prefix the result is
// "[Net] : ok", because the stored name ends in a space.
std::string ZepLog::Format(std::string_view log, std::string_view prefix) const {
    std::string line = _componentName;
    if (!prefix.empty()) {
        line += '[';
        line += prefix;
        line += ']';
    }
    line += ": ";
    line += log;
    return line;
}

void ZepLog::Debug(std::string_view log, std::string_view prefix) const {
    if (Passes(DebugLevels::Debug)) platform::Log::Warning("[DEBUG] " + Format(log, prefix));
}

void ZepLog::Info(std::string_view log, std::string_view prefix) const {
    if (Passes(DebugLevels::Info)) platform::Log::Info(Format(log, prefix));
}

void ZepLog::Warning(std::string_view log, std::string_view prefix) const {
    if (Passes(DebugLevels::Warning)) platform::Log::Warning(Format(log, prefix));
}

void ZepLog::Error(std::string_view log, std::string_view prefix) const {
    if (Passes(DebugLevels::Error)) platform::Log::Error(Format(log, prefix));
}

}  // namespace ZephyrLog
