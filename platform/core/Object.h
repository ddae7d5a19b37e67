#pragma once

#include <memory>
#include <string>

namespace platform {

// Base of everything that lives in a scene. Hands out a life token that expires when the object
// is destroyed, so weak handles (Ref<T>) read as none from then on.
class Object {
public:
    Object() : _token(std::make_shared<char>(0)) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    std::weak_ptr<const void> LifeToken() const { return _token; }

protected:
    // Expires every handle at once (before the destructor runs, so callbacks see none).
    void ExpireHandles() { _token.reset(); }

private:
    std::shared_ptr<char> _token;
};

// Weak handle to an Object: null once the object was destroyed.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}  // NOLINT: implicit, so "none" reads as nullptr
    Ref(T* object) {        // NOLINT: implicit from a live pointer
        if (object) {
            _ptr = object;
            _token = static_cast<const Object*>(object)->LifeToken();
        }
    }
    Ref(T& object) : Ref(&object) {}  // NOLINT
    template <typename U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.Get()) {}  // NOLINT

    T* Get() const { return _token.expired() ? nullptr : _ptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    void Reset() { *this = Ref(); }

private:
    T* _ptr = nullptr;
    std::weak_ptr<const void> _token;
};

}  // namespace platform
