/*
 * Stores key/value entries in a vector and maps each key to its position there through a hash
 * index, so lookup goes by hash while iteration follows the vector. Adding appends to both
 * structures; removing closes the gap in the vector and renumbers the index. The lookup methods
 * return references or pointers straight into the vector, so a later insertion, removal or clear
 * can invalidate them.
 */
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ZephyrUtils {

// A hash dictionary that enumerates its entries in insertion order (a removed entry leaves the
// order of the rest unchanged). Missing keys on At() throw std::out_of_range; Add() of an
// existing key throws std::invalid_argument.
template <typename TKey, typename TValue, typename Hash = std::hash<TKey>>
class OrderedDictionary {
public:
    using Entry = std::pair<TKey, TValue>;
    using iterator = typename std::vector<Entry>::iterator;
    using const_iterator = typename std::vector<Entry>::const_iterator;

    OrderedDictionary() = default;
    OrderedDictionary(std::initializer_list<Entry> entries) {
        // A repeated key keeps its first position and its last value: {a,1}, {b,2}, {a,3}
        // enumerates as a=3, b=2.
        for (auto& e : entries) (*this)[e.first] = e.second;
    }

    size_t Count() const { return _entries.size(); }
    bool Empty() const { return _entries.empty(); }
    bool ContainsKey(const TKey& key) const { return _index.find(key) != _index.end(); }

    // Inserts a default value for a missing key, like an indexer write.
    TValue& operator[](const TKey& key) {
        if (auto it = _index.find(key); it != _index.end()) return _entries[it->second].second;
        // The size before the append is the position the new entry is about to get, so the index
        // has to be written first.
        _index.emplace(key, _entries.size());
        _entries.emplace_back(key, TValue{});
        return _entries.back().second;
    }
    TValue& At(const TKey& key) {
        auto it = _index.find(key);
        if (it == _index.end()) throw std::out_of_range(MissingKeyMessage(key));
        return _entries[it->second].second;
    }
    const TValue& At(const TKey& key) const {
        auto it = _index.find(key);
        if (it == _index.end()) throw std::out_of_range(MissingKeyMessage(key));
        return _entries[it->second].second;
    }
    TValue* Find(const TKey& key) {
        auto it = _index.find(key);
        return it == _index.end() ? nullptr : &_entries[it->second].second;
    }
    const TValue* Find(const TKey& key) const {
        auto it = _index.find(key);
        return it == _index.end() ? nullptr : &_entries[it->second].second;
    }
    bool TryGetValue(const TKey& key, TValue& value) const {
        // Leaves value untouched when the key is missing, so a caller may preset a fallback.
        const TValue* found = Find(key);
        if (found) value = *found;
        return found != nullptr;
    }
    void Add(const TKey& key, TValue value) {
        if (!TryAdd(key, std::move(value)))
            throw std::invalid_argument("An item with the same key has already been added.");
    }
    bool TryAdd(const TKey& key, TValue value) {
        // Tested before anything changes, so a refused add leaves the stored value and the order
        // as they were.
        if (ContainsKey(key)) return false;
        _index.emplace(key, _entries.size());
        _entries.emplace_back(key, std::move(value));
        return true;
    }
    bool Remove(const TKey& key) {
        auto it = _index.find(key);
        if (it == _index.end()) return false;
        // Read the position before the erase, which invalidates the iterator.
        size_t at = it->second;
        _index.erase(it);
        _entries.erase(_entries.begin() + static_cast<std::ptrdiff_t>(at));
        // Entries behind the gap have moved down by one. With A, B, C at 0, 1, 2, removing B moves
        // C to 1, so its index entry drops from 2 to 1. This walks the whole index, so a removal
        // costs linear time.
        for (auto& [k, i] : _index)
            if (i > at) --i;
        return true;
    }
    void Clear() {
        _entries.clear();
        _index.clear();
    }

    // Entry i in enumeration order.
    Entry& EntryAt(size_t i) { return _entries.at(i); }
    const Entry& EntryAt(size_t i) const { return _entries.at(i); }

    // Mutable iterators expose the key too; changing it here would leave _index pointing from the
    // old key.
    iterator begin() { return _entries.begin(); }
    iterator end() { return _entries.end(); }
    const_iterator begin() const { return _entries.begin(); }
    const_iterator end() const { return _entries.end(); }

private:
    static std::string MissingKeyMessage(const TKey& key) {
        // Only keys that convert to std::string appear in the text; the other branch lets the
        // template compile for the remaining key types.
        if constexpr (std::is_convertible_v<const TKey&, std::string>) {
            return "The given key '" + std::string(key) + "' was not present in the dictionary.";
        } else {
            return "The given key was not present in the dictionary.";
        }
    }

    // Invariant: both members have the same size, and _index maps key k to i exactly when
    // _entries[i].first is k.
    std::vector<Entry> _entries;
    std::unordered_map<TKey, size_t, Hash> _index;
};

}  // namespace ZephyrUtils
