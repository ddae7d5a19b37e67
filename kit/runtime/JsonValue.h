#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ZephyrUtils {

class JsonValue;

enum class JsonType : uint8_t { Null, Bool, Int, Double, String, List, Object };

using JsonList = std::vector<JsonValue>;

// A text-keyed dictionary of JSON values. Keys are unique; members enumerate in the order their
// key first appeared (a later value for the same key replaces the earlier one in place). Small
// objects are searched linearly; larger ones carry a hash index built when they are made.
class JsonObject {
public:
    using Member = std::pair<std::string, JsonValue>;
    using const_iterator = std::vector<Member>::const_iterator;

    JsonObject() = default;
    JsonObject(const JsonObject& other);
    JsonObject(JsonObject&& other) noexcept = default;
    JsonObject& operator=(const JsonObject& other);
    JsonObject& operator=(JsonObject&& other) noexcept = default;
    ~JsonObject() = default;

    // Builds an object from members in reading order; a repeated key keeps its last value.
    static JsonObject FromMembers(std::vector<Member> members);

    size_t Size() const;
    bool Empty() const;
    const_iterator begin() const;
    const_iterator end() const;

    // The value under key, or nullptr.
    const JsonValue* Find(std::string_view key) const;
    JsonValue* Find(std::string_view key);
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }

    // Stores value under key (replacing an existing value in place) and returns the stored value.
    JsonValue& Set(std::string key, JsonValue value);

    // Same keys with equal values; member order does not matter.
    bool operator==(const JsonObject& other) const;

private:
    // Objects up to this size are searched linearly.
    static constexpr size_t LinearLimit = 12;

    ptrdiff_t IndexOf(std::string_view key) const;
    void RebuildIndex();

    std::vector<Member> _members;
    // Open-addressing table of member positions + 1 (0 = empty); slot 0 holds the mask.
    std::unique_ptr<uint32_t[]> _index;
};

// One value of a JSON document: null (also standing for "none"), bool, 64-bit integer, double,
// text, list or object. Typed readers give a neutral result when the value has another type.
class JsonValue {
public:
    JsonValue() noexcept : _type(JsonType::Null) {}
    JsonValue(std::nullptr_t) noexcept : _type(JsonType::Null) {}
    JsonValue(bool value) noexcept : _type(JsonType::Bool), _bool(value) {}
    template <std::integral T>
    requires(!std::same_as<T, bool>) JsonValue(T value)
    noexcept : _type(JsonType::Int), _int(static_cast<int64_t>(value)) {}
    JsonValue(double value) noexcept : _type(JsonType::Double), _double(value) {}
    JsonValue(std::string value) noexcept : _type(JsonType::String), _string(std::move(value)) {}
    JsonValue(std::string_view value) : _type(JsonType::String), _string(value) {}
    JsonValue(const char* value) : _type(JsonType::String), _string(value) {}
    JsonValue(JsonList value) noexcept : _type(JsonType::List), _list(std::move(value)) {}
    JsonValue(JsonObject value) noexcept : _type(JsonType::Object), _object(std::move(value)) {}

    // Scalars are handled inline: trees are mostly numbers, and their moves and destruction
    // dominate building and dropping a tree.
    JsonValue(JsonValue&& other) noexcept : _type(other._type) {
        switch (_type) {
            case JsonType::Null:
                break;
            case JsonType::Bool:
                _bool = other._bool;
                break;
            case JsonType::Int:
                _int = other._int;
                break;
            case JsonType::Double:
                _double = other._double;
                break;
            default:
                MovePayload(other);
                break;
        }
    }
    JsonValue(const JsonValue& other);
    JsonValue& operator=(JsonValue&& other) noexcept;
    JsonValue& operator=(const JsonValue& other);
    ~JsonValue() {
        if (_type >= JsonType::String) DestroyPayload();
    }

    JsonType Type() const { return _type; }
    bool IsNull() const { return _type == JsonType::Null; }
    bool IsBool() const { return _type == JsonType::Bool; }
    bool IsInt() const { return _type == JsonType::Int; }
    bool IsDouble() const { return _type == JsonType::Double; }
    bool IsNumber() const { return IsInt() || IsDouble(); }
    bool IsString() const { return _type == JsonType::String; }
    bool IsList() const { return _type == JsonType::List; }
    bool IsObject() const { return _type == JsonType::Object; }

    bool AsBool(bool fallback = false) const { return IsBool() ? _bool : fallback; }
    // Integers only: a double is not truncated silently.
    int64_t AsInt(int64_t fallback = 0) const { return IsInt() ? _int : fallback; }
    // A double, or an integer widened to double.
    double AsDouble(double fallback = 0.0) const {
        return IsDouble() ? _double : IsInt() ? static_cast<double>(_int) : fallback;
    }
    // The text; valid while this value lives unchanged.
    std::string_view AsString(std::string_view fallback = {}) const {
        return IsString() ? std::string_view(_string) : fallback;
    }
    // The list or object, or an empty one.
    const JsonList& AsList() const;
    const JsonObject& AsObject() const;

    // Mutable access; nullptr when the value has another type.
    std::string* GetString() { return IsString() ? &_string : nullptr; }
    JsonList* GetList() { return IsList() ? &_list : nullptr; }
    JsonObject* GetObject() { return IsObject() ? &_object : nullptr; }

    // The member under key of an object, or nullptr.
    const JsonValue* Find(std::string_view key) const;
    // Chainable lookups: a null value when absent, out of range or of another type.
    const JsonValue& operator[](std::string_view key) const;
    const JsonValue& operator[](size_t index) const;
    // Members of an object or elements of a list; 0 otherwise.
    size_t Size() const;

    bool operator==(const JsonValue& other) const;

    static const JsonValue& Null();

private:
    void MovePayload(JsonValue& other) noexcept;
    void DestroyPayload() noexcept;

    JsonType _type;
    union {
        bool _bool;
        int64_t _int;
        double _double;
        std::string _string;
        JsonList _list;
        JsonObject _object;
    };
};

inline size_t JsonObject::Size() const { return _members.size(); }
inline bool JsonObject::Empty() const { return _members.empty(); }
inline JsonObject::const_iterator JsonObject::begin() const { return _members.begin(); }
inline JsonObject::const_iterator JsonObject::end() const { return _members.end(); }

}  // namespace ZephyrUtils
