#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace gmdev {

// One request as the dashboard shows it.
struct RequestSummary {
    int64_t atMs = 0;  // when the answer was decided, ms since 1970
    std::string method;
    std::string path;
    int status = 0;
    std::optional<int> returnCode;  // "ServerReturnCode" of the answer
    std::optional<int64_t> playerId;
    // The fault switches that shaped the answer ("failStatus 503", "delayMs 200", ...).
    std::vector<std::string> faults;
    std::string note;  // why it was refused, if it was
};

// The last requests the server answered, newest first; safe from any thread.
class RecentRequests {
public:
    explicit RecentRequests(size_t capacity = 200) : _capacity(capacity) {}

    void Add(RequestSummary summary);
    std::vector<RequestSummary> Last(size_t count) const;
    // The same, as JSON objects.
    nlohmann::ordered_json LastJson(size_t count, std::optional<int64_t> playerId = std::nullopt) const;

private:
    size_t _capacity;
    mutable std::mutex _mutex;
    std::deque<RequestSummary> _requests;
};

}  // namespace gmdev
