#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/ProcessState.h"
#include "platform/debugpanel/DebugOption.h"

namespace platform {

// The options containers the debug panel shows, in registration order.
class DebugOptionsRegistry {
public:
    struct Section {
        std::string Category;
        std::vector<DebugOption> Options;
    };

    // Adding a container twice keeps one entry.
    static void AddContainer(std::shared_ptr<DebugOptionsContainer> container);
    static void RemoveContainer(const DebugOptionsContainer* container);
    static const std::vector<std::shared_ptr<DebugOptionsContainer>>& Containers() { return _containers; }
    static void Clear() { _containers.clear(); }

    // Every option grouped by category: categories in order of first appearance, options by
    // sort position, equal positions in declaration order.
    static std::vector<Section> Sections();
    // The first option with this member name, or none.
    static std::optional<DebugOption> Find(const std::string& name);

private:
    static inline std::vector<std::shared_ptr<DebugOptionsContainer>> _containers;
    static inline ResetEntry _reset{[] { Clear(); }};
};

}  // namespace platform
