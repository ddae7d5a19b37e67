/*
 * Keeps the shared list of option containers and answers queries by asking each container for its
 * options afresh, so nothing is cached between calls. The options handed out are copies or moved
 * values, independent of the list.
 */
#include "platform/debugpanel/DebugOptionsRegistry.h"

#include <algorithm>

namespace platform {

void DebugOptionsRegistry::AddContainer(std::shared_ptr<DebugOptionsContainer> container) {
    if (!container) return;
    if (std::find(_containers.begin(), _containers.end(), container) != _containers.end()) return;
    _containers.push_back(std::move(container));
}

void DebugOptionsRegistry::RemoveContainer(const DebugOptionsContainer* container) {
    // Matches by address; null removes nothing, since AddContainer never stores null.
    std::erase_if(_containers, [container](const auto& c) { return c.get() == container; });
}

std::vector<DebugOptionsRegistry::Section> DebugOptionsRegistry::Sections() {
    std::vector<Section> sections;
    for (const auto& container : _containers) {
        for (DebugOption& option : container->Options()) {
            auto it = std::find_if(sections.begin(), sections.end(),
                                   [&](const Section& s) { return s.Category == option.Category; });
            if (it == sections.end()) {
                sections.push_back({option.Category, {}});
                // push_back may have moved the storage, so the iterator is taken again before use.
                it = sections.end() - 1;
            }
            it->Options.push_back(std::move(option));
        }
    }
    for (Section& s : sections)
        std::stable_sort(s.Options.begin(), s.Options.end(),
                         [](const DebugOption& a, const DebugOption& b) { return a.Sort < b.Sort; });
    return sections;
}

// Names are unique only within a container, so on a clash the container registered first wins.
std::optional<DebugOption> DebugOptionsRegistry::Find(const std::string& name) {
    for (const auto& container : _containers)
        for (DebugOption& option : container->Options())
            if (option.Name == name) return option;
    return std::nullopt;
}

}  // namespace platform
