/*
 * Keeps analytics events as JSON lines in local files, one object per line, and reads them back.
 * Append stamps an event with the time and adds it at the end of the named file; ReadAll returns
 * the parsed lines in file order. Both find the file through PathOf, which uses the folder that
 * was set or else the one holding the preferences store. The ToJson overloads turn typed event
 * values into JSON.
 */
#include "platform/analyticssdk/AnalyticsOutbox.h"

#include <chrono>
#include <ctime>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/prefs/Prefs.h"

namespace platform {

namespace {
std::string UtcTimestamp() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    // Taken from the same instant as the seconds, so the two parts can't disagree; 42 ms past the
    // second prints as ".042Z".
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(millis));
    return text;
}
}  // namespace

void AnalyticsOutbox::SetDirectory(std::optional<std::filesystem::path> directory) {
    _directory = std::move(directory);
}

std::optional<std::filesystem::path> AnalyticsOutbox::Directory() {
    if (_directory) return _directory;
    if (Preferences* store = Prefs::Current()) return std::filesystem::path(store->Path()).parent_path();
    return std::nullopt;
}

std::optional<std::filesystem::path> AnalyticsOutbox::PathOf(const std::string& fileName) {
    auto dir = Directory();
    if (!dir) return std::nullopt;
    return *dir / fileName;
}

bool AnalyticsOutbox::Append(const std::string& fileName, const nlohmann::ordered_json& line) {
    auto path = PathOf(fileName);
    if (!path) {
        Log::Error("Analytics: no data folder for " + fileName + "; the event is dropped");
        return false;
    }
    nlohmann::ordered_json record;
    record["time"] = UtcTimestamp();
    // Copied after the stamp, so "time" comes first in the line, but an event with its own "time"
    // key overwrites the stamp.
    for (auto it = line.begin(); it != line.end(); ++it) record[it.key()] = it.value();
    // Replace invalid UTF-8 rather than throw: event texts come from game code and remote data.
    const std::string text = record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    // The error is not examined here; if the folder is missing, opening the file fails and is
    // reported below.
    std::error_code ec;
    std::filesystem::create_directories(path->parent_path(), ec);
    std::ofstream out(*path, std::ios::binary | std::ios::app);
    if (out) out << text << '\n';
    // Closing flushes the buffer, so a write that fails only then, as on a full disk, is still
    // seen by the check that follows.
    out.close();
    if (!out) {
        Log::Error("Analytics: cannot write " + path->string() + "; the event is dropped");
        return false;
    }
    return true;
}

std::vector<nlohmann::ordered_json> AnalyticsOutbox::ReadAll(const std::string& fileName) {
    std::vector<nlohmann::ordered_json> lines;
    auto path = PathOf(fileName);
    if (!path) return lines;
    std::ifstream in(*path, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        // Parsing without exceptions lets a damaged line, such as one cut off mid-write, be
        // skipped while the rest is still returned. A missing file gives an empty list.
        auto parsed = nlohmann::ordered_json::parse(line, nullptr, false);
        if (!parsed.is_discarded()) lines.push_back(std::move(parsed));
    }
    return lines;
}

nlohmann::ordered_json AnalyticsOutbox::ToJson(const AnalyticsValue& value) {
    return std::visit(
        [](const auto& v) -> nlohmann::ordered_json {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>) {
                return nullptr;
            } else {
                return v;
            }
        },
        value);
}

nlohmann::ordered_json AnalyticsOutbox::ToJson(const AnalyticsParameters& parameters) {
    // Created as an object explicitly, so empty parameters give {} and not null.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const auto& [key, value] : parameters) object[key] = ToJson(value);
    return object;
}

void AnalyticsOutbox::Reset() { _directory.reset(); }

}  // namespace platform
