#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "kit/runtime/OrderedDictionary.h"

namespace ZephyrUtils::SerializableDictionary {

// A dictionary that authored data can hold: only the parallel arrays m_keys and m_values are
// stored. TValueStorage is the stored form of a value; subclasses convert through GetValue /
// SetValue. Every dictionary operation reaches the live dictionary directly.
template <typename TKey, typename TValue, typename TValueStorage>
class SerializableDictionaryBase : public OrderedDictionary<TKey, TValue> {
public:
    virtual ~SerializableDictionaryBase() = default;

    // Rebuilds both arrays from the dictionary, in enumeration order.
    void OnBeforeSerialize() {
        const size_t n = this->Count();
        m_keys.emplace(n);
        m_values.emplace(n);
        size_t i = 0;
        for (const auto& [key, value] : *this) {
            (*m_keys)[i] = key;
            SetValue(*m_values, i, value);
            ++i;
        }
    }

    // Refills the dictionary from the arrays when both are there with equal length (a repeated
    // key keeps its last value) and drops them; otherwise leaves the dictionary as it was.
    void OnAfterDeserialize() {
        const std::vector<TKey>* keys = m_keys ? &*m_keys : nullptr;
        const std::vector<TValueStorage>* values = m_values ? &*m_values : nullptr;
        if (!keys || !values || keys->size() != values->size()) return;
        this->Clear();
        for (size_t i = 0; i < keys->size(); ++i) (*this)[(*keys)[i]] = GetValue(*values, i);
        m_keys.reset();
        m_values.reset();
    }

    // The stored form; absent until serialised or read from authored data.
    std::optional<std::vector<TKey>> m_keys;
    std::optional<std::vector<TValueStorage>> m_values;

protected:
    virtual TValue GetValue(const std::vector<TValueStorage>& storage, size_t i) const = 0;
    virtual void SetValue(std::vector<TValueStorage>& storage, size_t i, const TValue& value) const = 0;
};

// Stores values unchanged.
template <typename TKey, typename TValue>
class SerializableDictionary : public SerializableDictionaryBase<TKey, TValue, TValue> {
protected:
    TValue GetValue(const std::vector<TValue>& storage, size_t i) const override { return storage[i]; }
    void SetValue(std::vector<TValue>& storage, size_t i, const TValue& value) const override { storage[i] = value; }
};

}  // namespace ZephyrUtils::SerializableDictionary
