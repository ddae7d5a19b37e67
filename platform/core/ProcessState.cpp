#include "platform/core/ProcessState.h"

#include <mutex>
#include <vector>

namespace platform {

namespace {

struct Registry {
    std::mutex mutex;
    std::vector<std::pair<uint64_t, std::function<void()>>> entries;
    uint64_t nextId = 0;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

uint64_t ProcessState::Add(std::function<void()> reset) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.entries.emplace_back(++r.nextId, std::move(reset));
    return r.nextId;
}

void ProcessState::Remove(uint64_t id) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    std::erase_if(r.entries, [id](const auto& e) { return e.first == id; });
}

void ProcessState::ResetAll() {
    // A reset may bring state into being (a facade's first use) and register it: that one starts
    // fresh anyway and waits for the next call.
    std::vector<std::pair<uint64_t, std::function<void()>>> entries;
    {
        Registry& r = TheRegistry();
        std::lock_guard lock(r.mutex);
        entries = r.entries;
    }
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) it->second();
}

size_t ProcessState::Count() {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    return r.entries.size();
}

}  // namespace platform
