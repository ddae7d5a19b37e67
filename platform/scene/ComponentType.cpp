#include "platform/scene/ComponentType.h"

#include <memory>
#include <typeindex>
#include <unordered_map>

namespace platform::detail {

const ComponentType& ComponentType::Of(const std::type_info& concrete) {
    // Facts about types only: identical for every engine and test, so one table serves the process.
    static std::unordered_map<std::type_index, std::unique_ptr<ComponentType>> types;
    auto& entry = types[std::type_index(concrete)];
    if (!entry) entry = std::make_unique<ComponentType>();
    return *entry;
}

void ComponentType::Learn(uint32_t queryId, int32_t offset) const {
    if (queryId >= _offsets.size()) _offsets.resize(queryId + 1, kUnknown);
    _offsets[queryId] = offset;
}

uint32_t NextComponentQueryId() {
    static uint32_t next = 0;
    return next++;
}

}  // namespace platform::detail
