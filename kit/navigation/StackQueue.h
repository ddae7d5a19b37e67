#pragma once

#include <list>
#include <optional>
#include <utility>

namespace ZephyrNavigation {

// A wait list served from the front: Push adds at the front, Enqueue at the back; Pop and
// PeekStack take the front, Dequeue and PeekQueue the back. Enumerates front to back.
template <typename T>
class StackQueue {
public:
    StackQueue() = default;
    template <typename Range>
    explicit StackQueue(const Range& items) {
        for (const auto& item : items) _items.push_back(item);
    }

    void Push(T item) { _items.push_front(std::move(item)); }
    void Enqueue(T item) { _items.push_back(std::move(item)); }
    // The front element, removed; none when empty.
    std::optional<T> Pop() {
        if (_items.empty()) return std::nullopt;
        T item = std::move(_items.front());
        _items.pop_front();
        return item;
    }
    // The back element, removed; none when empty.
    std::optional<T> Dequeue() {
        if (_items.empty()) return std::nullopt;
        T item = std::move(_items.back());
        _items.pop_back();
        return item;
    }
    const T* PeekStack() const { return _items.empty() ? nullptr : &_items.front(); }
    const T* PeekQueue() const { return _items.empty() ? nullptr : &_items.back(); }

    int Count() const { return static_cast<int>(_items.size()); }
    void Clear() { _items.clear(); }
    bool CheckIfExists(const T& item) const {
        for (const auto& held : _items)
            if (held == item) return true;
        return false;
    }

    auto begin() const { return _items.begin(); }
    auto end() const { return _items.end(); }

private:
    std::list<T> _items;
};

}  // namespace ZephyrNavigation
