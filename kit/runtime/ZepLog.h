#pragma once

#include <string>
#include <string_view>

#include "platform/core/ProcessState.h"

namespace ZephyrLog {

// Severity of a line; a logger writes a line when its threshold is at or below the line's level.
enum class DebugLevels { None = 0, Debug = 5, Info = 10, Warning = 20, Exception = 30, Error = 40, Special = 50 };

// A per-component logger that writes "[Name] [prefix]: text" lines to the engine log.
class ZepLog {
public:
    ZepLog(const std::string& componentName, DebugLevels debugLevel);

    // The threshold: lines below it are dropped.
    DebugLevels DebugLevel;

    // Master switch for every ZepLog. Off at start and left off by the shipped game, so kit
    // loggers stay silent unless a developer build turns it on.
    static inline bool IsDebugModeOn = false;
    static inline platform::ResetEntry _resetDebugMode{[] { IsDebugModeOn = false; }};

    // "[" + name + "] ", or empty text for an unnamed logger.
    const std::string& ComponentName() const { return _componentName; }

    // Debug lines go to the warning channel with "[DEBUG] " in front.
    void Debug(std::string_view log, std::string_view prefix = {}) const;
    void Info(std::string_view log, std::string_view prefix = {}) const;
    void Warning(std::string_view log, std::string_view prefix = {}) const;
    void Error(std::string_view log, std::string_view prefix = {}) const;

    // The line as it is written, without the channel marker.
    std::string Format(std::string_view log, std::string_view prefix = {}) const;

private:
    bool Passes(DebugLevels level) const;

    std::string _componentName;
};

}  // namespace ZephyrLog
