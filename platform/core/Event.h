#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

namespace detail {
// Shared between an event and its connections so a connection can outlive the event.
struct EventSlots {
    virtual ~EventSlots() = default;
    virtual void Remove(uint64_t id) = 0;
};
}  // namespace detail

// Handle to one subscription. Copyable; disconnecting twice or after the event died is harmless.
class Connection {
public:
    Connection() = default;
    Connection(std::weak_ptr<detail::EventSlots> slots, uint64_t id) : _slots(std::move(slots)), _id(id) {}

    void Disconnect() {
        if (auto s = _slots.lock()) s->Remove(_id);
        _slots.reset();
    }
    bool IsConnected() const { return !_slots.expired() && _id != 0; }
    uint64_t Id() const { return _id; }

private:
    std::weak_ptr<detail::EventSlots> _slots;
    uint64_t _id = 0;
};

// Disconnects when it dies.
class ScopedConnection {
public:
    ScopedConnection() = default;
    ScopedConnection(Connection c) : _c(std::move(c)) {}  // NOLINT: implicit by design
    ScopedConnection(ScopedConnection&& o) noexcept : _c(std::exchange(o._c, {})) {}
    ScopedConnection& operator=(ScopedConnection&& o) noexcept {
        if (this != &o) {
            _c.Disconnect();
            _c = std::exchange(o._c, {});
        }
        return *this;
    }
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;
    ~ScopedConnection() { _c.Disconnect(); }

    void Disconnect() { _c.Disconnect(); }
    bool IsConnected() const { return _c.IsConnected(); }
    Connection Release() { return std::exchange(_c, {}); }

private:
    Connection _c;
};

// Multicast delegate. Handlers run in subscription order. A handler removed during a raise is not
// called later in that raise; one added during a raise waits for the next raise. Removal during a
// raise leaves a hole that is compacted once the outermost raise ends.
template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() : _slots(std::make_shared<Slots>()) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    Connection Subscribe(Handler handler) {
        uint64_t id = ++_slots->nextId;
        _slots->entries.push_back({id, std::make_shared<Handler>(std::move(handler))});
        return Connection(_slots, id);
    }
    void Unsubscribe(const Connection& c) { _slots->Remove(c.Id()); }
    // Drops every handler.
    void Clear() {
        for (auto& e : _slots->entries) e.handler.reset();
        _slots->dirty = true;
        _slots->Compact();
    }
    bool HasSubscribers() const {
        for (auto& e : _slots->entries)
            if (e.handler) return true;
        return false;
    }
    size_t SubscriberCount() const {
        size_t n = 0;
        for (auto& e : _slots->entries) n += e.handler ? 1 : 0;
        return n;
    }

    void Raise(Args... args) const {
        // Keep the slot table alive even if the owner of this event dies inside a handler.
        std::shared_ptr<Slots> slots = _slots;
        size_t count = slots->entries.size();
        ++slots->raising;
        for (size_t i = 0; i < count && i < slots->entries.size(); ++i) {
            std::shared_ptr<Handler> h = slots->entries[i].handler;
            if (h) (*h)(args...);
        }
        --slots->raising;
        slots->Compact();
    }
    void operator()(Args... args) const { Raise(args...); }

private:
    struct Entry {
        uint64_t id;
        std::shared_ptr<Handler> handler;
    };
    struct Slots : detail::EventSlots {
        std::vector<Entry> entries;
        uint64_t nextId = 0;
        int raising = 0;
        bool dirty = false;

        void Remove(uint64_t id) override {
            for (auto& e : entries)
                if (e.id == id && e.handler) {
                    e.handler.reset();
                    dirty = true;
                }
            Compact();
        }
        void Compact() {
            if (raising > 0 || !dirty) return;
            std::erase_if(entries, [](const Entry& e) { return !e.handler; });
            dirty = false;
        }
    };
    std::shared_ptr<Slots> _slots;
};

}  // namespace platform
