/*
 * Implements the JSON value tree: a tagged union holding one scalar, string, list or object, and
 * the object's insertion-ordered member vector with an optional hash table beside it. Lookups go
 * through IndexOf, which scans small objects and probes the table when there is one; Set and
 * FromMembers keep that table in step with the vector. Values recurse through lists and objects,
 * so copying, comparing or destroying one walks its whole subtree. The type tag decides which
 * union member is alive, and the payload helpers rely on it being set first.
 */
#include "kit/runtime/JsonValue.h"

#include <bit>
#include <cstring>
#include <functional>
#include <new>

namespace ZephyrUtils {

namespace {

bool SameKey(const std::string& a, std::string_view b) {
    // The empty check keeps memcmp from receiving the null data pointer of a default string_view.
    return a.size() == b.size() && (b.empty() || std::memcmp(a.data(), b.data(), b.size()) == 0);
}

size_t HashKey(std::string_view key) { return std::hash<std::string_view>{}(key); }

// Table size: a power of two at least twice the member count, so probes stay short.
uint32_t MaskFor(size_t count) { return static_cast<uint32_t>(std::bit_ceil(count * 2 + 2)) - 1; }

}  // namespace

// ---- JsonObject ----

JsonObject::JsonObject(const JsonObject& other) : _members(other._members) {
    if (other._index) {
        // The array holds the mask plus mask + 1 slots. Slots store positions, not pointers, so a
        // plain copy stays valid for the copied vector.
        size_t slots = size_t{other._index[0]} + 2;
        _index = std::make_unique<uint32_t[]>(slots);
        std::memcpy(_index.get(), other._index.get(), slots * sizeof(uint32_t));
    }
}

JsonObject& JsonObject::operator=(const JsonObject& other) {
    if (this != &other) {
        // Copying first leaves this object unchanged if an allocation throws, and keeps other
        // readable if it is nested inside this object.
        JsonObject copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// Compacts in place: members before kept are the unique ones so far. For a=1, b=2, a=3 the third
// entry overwrites the first value, leaving a=3, b=2.
JsonObject JsonObject::FromMembers(std::vector<Member> members) {
    JsonObject object;
    size_t count = members.size();
    size_t kept = 0;
    if (count <= LinearLimit) {
        for (size_t i = 0; i < count; ++i) {
            size_t j = 0;
            while (j < kept && !SameKey(members[j].first, members[i].first)) ++j;
            if (j < kept) {
                members[j].second = std::move(members[i].second);
            } else {
                // Skipped when nothing has been dropped yet, since the member would be moved onto
                // itself.
                if (kept != i) members[kept] = std::move(members[i]);
                ++kept;
            }
        }
        members.erase(members.begin() + static_cast<ptrdiff_t>(kept), members.end());
        object._members = std::move(members);
        return object;
    }

    // Deduplicate while filling the index: each slot points at the compacted position.
    uint32_t mask = MaskFor(count);
    auto index = std::make_unique<uint32_t[]>(size_t{mask} + 2);
    index[0] = mask;
    uint32_t* slots = index.get() + 1;
    for (size_t i = 0; i < count; ++i) {
        size_t slot = HashKey(members[i].first) & mask;
        // Occupied slots refer to positions below kept, which are already compacted, so comparing
        // keys there is valid while later members are still being moved.
        while (slots[slot] != 0 && !SameKey(members[slots[slot] - 1].first, members[i].first)) {
            slot = (slot + 1) & mask;
        }
        if (slots[slot] != 0) {
            members[slots[slot] - 1].second = std::move(members[i].second);
        } else {
            if (kept != i) members[kept] = std::move(members[i]);
            // The increment comes first, so the slot receives position + 1 and 0 remains the mark
            // for an empty slot.
            slots[slot] = static_cast<uint32_t>(++kept);
        }
    }
    members.erase(members.begin() + static_cast<ptrdiff_t>(kept), members.end());
    object._members = std::move(members);
    object._index = std::move(index);
    return object;
}

ptrdiff_t JsonObject::IndexOf(std::string_view key) const {
    if (!_index) {
        for (size_t i = 0; i < _members.size(); ++i) {
            if (SameKey(_members[i].first, key)) return static_cast<ptrdiff_t>(i);
        }
        return -1;
    }
    uint32_t mask = _index[0];
    const uint32_t* slots = _index.get() + 1;
    // Linear probing that wraps through the mask. It may stop at the first empty slot because
    // members are never removed individually, so no gaps open in a probe chain.
    for (size_t slot = HashKey(key) & mask; slots[slot] != 0; slot = (slot + 1) & mask) {
        if (SameKey(_members[slots[slot] - 1].first, key)) return static_cast<ptrdiff_t>(slots[slot] - 1);
    }
    return -1;
}

const JsonValue* JsonObject::Find(std::string_view key) const {
    ptrdiff_t i = IndexOf(key);
    return i < 0 ? nullptr : &_members[static_cast<size_t>(i)].second;
}

JsonValue* JsonObject::Find(std::string_view key) {
    ptrdiff_t i = IndexOf(key);
    return i < 0 ? nullptr : &_members[static_cast<size_t>(i)].second;
}

// The returned reference points into the member vector, so a later Set that adds a key can
// invalidate it.
JsonValue& JsonObject::Set(std::string key, JsonValue value) {
    ptrdiff_t i = IndexOf(key);
    if (i >= 0) {
        JsonValue& stored = _members[static_cast<size_t>(i)].second;
        stored = std::move(value);
        return stored;
    }
    _members.emplace_back(std::move(key), std::move(value));
    size_t count = _members.size();
    // With mask 31, the 16th member triggers a rebuild (32 > 31) and the table grows to 64 slots.
    // An index can also exist at or below the limit, when FromMembers dropped repeats, and it must
    // then still be updated below.
    if (count > LinearLimit && (!_index || count * 2 > size_t{_index[0]})) {
        RebuildIndex();
    } else if (_index) {
        uint32_t mask = _index[0];
        uint32_t* slots = _index.get() + 1;
        // The key parameter has been moved from by now, so the hash is taken from the stored
        // member.
        size_t slot = HashKey(_members.back().first) & mask;
        while (slots[slot] != 0) slot = (slot + 1) & mask;
        slots[slot] = static_cast<uint32_t>(count);
    }
    return _members.back().second;
}

// Expects keys to be unique already: it looks only for a free slot and compares no keys.
void JsonObject::RebuildIndex() {
    uint32_t mask = MaskFor(_members.size());
    auto index = std::make_unique<uint32_t[]>(size_t{mask} + 2);
    index[0] = mask;
    uint32_t* slots = index.get() + 1;
    for (size_t i = 0; i < _members.size(); ++i) {
        size_t slot = HashKey(_members[i].first) & mask;
        while (slots[slot] != 0) slot = (slot + 1) & mask;
        slots[slot] = static_cast<uint32_t>(i + 1);
    }
    _index = std::move(index);
}

// Equal sizes and unique keys make a one-way check enough: if every member here has an equal match
// there, other has no room for an extra key.
bool JsonObject::operator==(const JsonObject& other) const {
    if (_members.size() != other._members.size()) return false;
    for (const Member& member : _members) {
        const JsonValue* theirs = other.Find(member.first);
        if (theirs == nullptr || !(*theirs == member.second)) return false;
    }
    return true;
}

// ---- JsonValue ----

const JsonValue& JsonValue::Null() {
    static const JsonValue null;
    return null;
}

JsonValue::JsonValue(const JsonValue& other) : _type(other._type) {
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
        case JsonType::String:
            // No union member is alive yet, so the payload is constructed in place; assigning
            // would use a string that does not exist.
            new (&_string) std::string(other._string);
            break;
        case JsonType::List:
            new (&_list) JsonList(other._list);
            break;
        case JsonType::Object:
            new (&_object) JsonObject(other._object);
            break;
    }
}

JsonValue& JsonValue::operator=(JsonValue&& other) noexcept {
    if (this != &other) {
        // other may live inside this value: take it out before this one is destroyed.
        JsonValue taken(std::move(other));
        // The two values may have different types, so the old payload is ended and a new one
        // constructed. The move constructor is noexcept, so this value cannot be left destroyed.
        this->~JsonValue();
        new (this) JsonValue(std::move(taken));
    }
    return *this;
}

JsonValue& JsonValue::operator=(const JsonValue& other) {
    // The full copy is made before anything here is destroyed, so a throwing copy changes nothing
    // and other may be a descendant of this value.
    if (this != &other) *this = JsonValue(other);
    return *this;
}

// Called from the move constructor once _type is set. The source keeps its type and a moved-from
// payload, which its own destructor still releases.
void JsonValue::MovePayload(JsonValue& other) noexcept {
    switch (_type) {
        case JsonType::String:
            new (&_string) std::string(std::move(other._string));
            break;
        case JsonType::List:
            new (&_list) JsonList(std::move(other._list));
            break;
        case JsonType::Object:
            new (&_object) JsonObject(std::move(other._object));
            break;
        default:
            break;
    }
}

// Leaves _type untouched, so the value must not be used afterwards until it is constructed again.
void JsonValue::DestroyPayload() noexcept {
    switch (_type) {
        case JsonType::String:
            _string.~basic_string();
            break;
        case JsonType::List:
            _list.~JsonList();
            break;
        case JsonType::Object:
            _object.~JsonObject();
            break;
        default:
            break;
    }
}

const JsonList& JsonValue::AsList() const {
    // One shared empty list serves all mismatches, so the returned reference stays valid after
    // this value is gone.
    static const JsonList empty;
    return IsList() ? _list : empty;
}

const JsonObject& JsonValue::AsObject() const {
    static const JsonObject empty;
    return IsObject() ? _object : empty;
}

const JsonValue* JsonValue::Find(std::string_view key) const { return IsObject() ? _object.Find(key) : nullptr; }

const JsonValue& JsonValue::operator[](std::string_view key) const {
    const JsonValue* value = Find(key);
    // Falling back to the shared null lets chained lookups continue through missing levels without
    // a check at each step.
    return value ? *value : Null();
}

const JsonValue& JsonValue::operator[](size_t index) const {
    return IsList() && index < _list.size() ? _list[index] : Null();
}

size_t JsonValue::Size() const {
    if (IsList()) return _list.size();
    if (IsObject()) return _object.Size();
    return 0;
}

// Types must match exactly, so integer 1 and double 1.0 differ. Doubles compare by the usual
// rules, so a NaN is unequal even to itself.
bool JsonValue::operator==(const JsonValue& other) const {
    if (_type != other._type) return false;
    switch (_type) {
        case JsonType::Null:
            return true;
        case JsonType::Bool:
            return _bool == other._bool;
        case JsonType::Int:
            return _int == other._int;
        case JsonType::Double:
            return _double == other._double;
        case JsonType::String:
            return _string == other._string;
        case JsonType::List:
            // List comparison is element by element and order matters, unlike for objects.
            return _list == other._list;
        case JsonType::Object:
            return _object == other._object;
    }
    return false;
}

}  // namespace ZephyrUtils
