#pragma once

#include <cstdint>
#include <limits>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace platform {

class Component;

namespace detail {

// What one concrete component class is, learnt lazily: for every type that has been looked up
// on it, where that type's part sits inside an object of the class, or that it is not one. The
// answer never changes, so a lookup pays for a `dynamic_cast` once per pair of types.
class ComponentType {
public:
    static constexpr int32_t kUnknown = std::numeric_limits<int32_t>::min();
    static constexpr int32_t kNotA = kUnknown + 1;

    // The entry of a concrete class (typeid of the most derived object).
    static const ComponentType& Of(const std::type_info& concrete);

    int32_t OffsetOf(uint32_t queryId) const { return queryId < _offsets.size() ? _offsets[queryId] : kUnknown; }
    void Learn(uint32_t queryId, int32_t offset) const;

private:
    mutable std::vector<int32_t> _offsets;
};

uint32_t NextComponentQueryId();

// A dense id per type looked up through GetComponent and its relatives.
template <typename T>
uint32_t ComponentQueryId() {
    static const uint32_t id = NextComponentQueryId();
    return id;
}

}  // namespace detail
}  // namespace platform
