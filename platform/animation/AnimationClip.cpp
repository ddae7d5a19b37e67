#include "platform/animation/AnimationClip.h"

#include <utility>

namespace platform {

size_t LimbPoses::Slot(std::string_view name) {
    // Every entry, in use or not, holds a name of its own, so the entry after those in use (the
    // one a sample naming its limbs in the same order asks for next) needs no other comparison.
    const bool next = _count < _entries.size() && _entries[_count].first == name;
    if (!next) {
        for (size_t i = 0; i < _count; ++i)
            if (_entries[i].first == name) return i;
        for (size_t i = _count + 1; i < _entries.size(); ++i)
            if (_entries[i].first == name) {
                std::swap(_entries[i], _entries[_count]);
                std::swap(_memos[i], _memos[_count]);
                break;
            }
        if (_count == _entries.size()) {
            _entries.emplace_back();
            _memos.emplace_back();
        }
        if (_entries[_count].first != name) _entries[_count].first.assign(name);
    }
    _entries[_count].second = LimbPose{};
    return _count++;
}

void LimbPoses::SetEuler(std::string_view name, Vector3 eulerDegrees, Vector3 offset) {
    SetEuler(Slot(name), eulerDegrees, offset);
}

void LimbPoses::Name(const std::vector<std::string>& names) {
    clear();
    for (const std::string& name : names) Slot(name);
    _named = _count;
}

void LimbPoses::Rest() {
    _count = _named;
    for (size_t i = 0; i < _count; ++i) _entries[i].second = LimbPose{};
}

}  // namespace platform
