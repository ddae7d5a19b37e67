#pragma once

#include "platform/core/ProcessState.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace platform {

// A parameter value of an analytics event: none, a flag, a whole number, a real number or text.
using AnalyticsValue = std::variant<std::monostate, bool, int64_t, double, std::string>;
// Event parameters in the order they were given.
using AnalyticsParameters = std::vector<std::pair<std::string, AnalyticsValue>>;

// Where the analytics layers deliver their events: one JSON object per line, appended to a file
// in the data folder. Each line is written and closed before the call returns, so an event
// that was sent survives a killed process.
class AnalyticsOutbox {
public:
    static constexpr const char* GameAnalyticsFile = "analytics-gameanalytics.jsonl";
    static constexpr const char* EngineAnalyticsFile = "analytics-engine.jsonl";
    static constexpr const char* FacebookFile = "analytics-facebook.jsonl";

    // The folder for the outboxes. Unset, they go to the folder of the open preferences store.
    static void SetDirectory(std::optional<std::filesystem::path> directory);
    // The folder in use now; none when neither a folder was set nor a store is open.
    static std::optional<std::filesystem::path> Directory();
    static std::optional<std::filesystem::path> PathOf(const std::string& fileName);

    // Appends `line` (with "time", UTC ISO 8601, added in front) to the file; false with an error
    // line when there is no folder or the file cannot be written.
    static bool Append(const std::string& fileName, const nlohmann::ordered_json& line);

    // Every line of a file, parsed; unreadable lines are skipped (tests, tools).
    static std::vector<nlohmann::ordered_json> ReadAll(const std::string& fileName);

    static nlohmann::ordered_json ToJson(const AnalyticsValue& value);
    static nlohmann::ordered_json ToJson(const AnalyticsParameters& parameters);

    static void Reset();

private:
    static inline std::optional<std::filesystem::path> _directory;
    static inline ResetEntry _reset{[] { Reset(); }};
};

}  // namespace platform
