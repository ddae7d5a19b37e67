/*
 * Keeps a bounded list of request summaries behind one mutex, newest at the front. Add repairs the
 * text before it takes the lock, and Last returns a copy, so LastJson filters and formats without
 * holding up other threads.
 */
#include "app/gmdevserver/server/RecentRequests.h"

#include "app/gmdevserver/server/Utf8.h"

namespace gmdev {

void RecentRequests::Add(RequestSummary summary) {
    // A path is decoded from the URL and may hold any bytes.
    summary.path = ValidUtf8(summary.path);
    // JSON output throws on invalid UTF-8 by default, so text is repaired on entry.
    summary.method = ValidUtf8(summary.method);
    summary.note = ValidUtf8(summary.note);
    std::lock_guard lock(_mutex);
    _requests.push_front(std::move(summary));
    // Each call adds one entry, so dropping one from the back is enough to keep the limit.
    if (_requests.size() > _capacity) _requests.pop_back();
}

std::vector<RequestSummary> RecentRequests::Last(size_t count) const {
    std::lock_guard lock(_mutex);
    const size_t taken = std::min(count, _requests.size());
    return {_requests.begin(), _requests.begin() + static_cast<std::ptrdiff_t>(taken)};
}

nlohmann::ordered_json RecentRequests::LastJson(size_t count, std::optional<int64_t> playerId) const {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    // Goes through the whole list, because count applies after the player filter: ten entries of
    // one player may lie anywhere among the others.
    for (const RequestSummary& request : Last(_capacity)) {
        if (list.size() >= count) break;
        // An entry without a player differs from any requested id and is skipped too.
        if (playerId && request.playerId != playerId) continue;
        list.push_back({{"at", request.atMs},
                        {"method", request.method},
                        {"path", request.path},
                        {"status", request.status},
                        {"returnCode", request.returnCode ? nlohmann::ordered_json(*request.returnCode) : nullptr},
                        {"playerId", request.playerId ? nlohmann::ordered_json(*request.playerId) : nullptr},
                        {"faults", request.faults},
                        {"note", request.note}});
    }
    return list;
}

}  // namespace gmdev
