#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/math/Math.h"

namespace platform {

// A limb's pose relative to its rest pose: a rotation applied after the rest rotation and an
// offset added to the rest position (both in the parent's space).
struct LimbPose {
    Quaternion rotation = Quaternion::identity();
    Vector3 offset;
};

// Limb poses by name: a small flat list (figures have a handful of limbs), so sampling a clip
// every frame reuses its storage instead of allocating map nodes. Clearing keeps the names too:
// a clip names its limbs in the same order every sample, so they are rarely written again.
class LimbPoses {
public:
    using value_type = std::pair<std::string, LimbPose>;
    using iterator = std::vector<value_type>::iterator;
    using const_iterator = std::vector<value_type>::const_iterator;

    LimbPose& operator[](std::string_view name) { return _entries[Slot(name)].second; }
    // Poses a limb from Euler angles. Each slot keeps the last angles it turned into a rotation:
    // clips hold many limbs at the same angles sample after sample.
    void SetEuler(std::string_view name, Vector3 eulerDegrees, Vector3 offset);
    // The same for the limb at `index` (below size()), without looking up its name.
    void SetEuler(size_t index, Vector3 eulerDegrees, Vector3 offset) {
        EulerMemo& memo = _memos[index];
        if (!memo.valid || !BitwiseEqual(memo.degrees, eulerDegrees))
            memo = {true, eulerDegrees, Quaternion::Euler(eulerDegrees)};
        _entries[index].second = {memo.rotation, offset};
    }
    // Holds exactly these limbs (distinct names), in this order and at rest: index i is names[i].
    void Name(const std::vector<std::string>& names);
    // Puts the limbs of the last Name() back to rest, keeping their indices, for the next sample.
    void Rest();
    const_iterator find(std::string_view name) const {
        for (auto it = begin(); it != end(); ++it)
            if (it->first == name) return it;
        return end();
    }
    bool contains(std::string_view name) const { return find(name) != end(); }
    size_t size() const { return _count; }
    bool empty() const { return _count == 0; }
    void clear() {  // keeps the storage for the next sample
        _count = 0;
        _named = 0;
    }
    iterator begin() { return _entries.begin(); }
    iterator end() { return _entries.begin() + static_cast<std::ptrdiff_t>(_count); }
    const_iterator begin() const { return _entries.begin(); }
    const_iterator end() const { return _entries.begin() + static_cast<std::ptrdiff_t>(_count); }

private:
    struct EulerMemo {
        bool valid = false;
        Vector3 degrees;
        Quaternion rotation;
    };
    size_t Slot(std::string_view name);

    std::vector<value_type> _entries;  // the first _count are in use
    std::vector<EulerMemo> _memos;     // one per entry, kept across clears
    size_t _count = 0;
    size_t _named = 0;  // entries the last Name() held
};

// Poses of named limbs (child objects named "Head", "Torso", "LeftHand", ...).
struct Pose {
    LimbPoses limbs;

    void Set(std::string_view limb, Vector3 eulerDegrees, Vector3 offset = {}) {
        limbs.SetEuler(limb, eulerDegrees, offset);
    }
    // Poses a clip's limb by its index in AnimationClip::limbs.
    void Set(size_t limb, Vector3 eulerDegrees, Vector3 offset = {}) { limbs.SetEuler(limb, eulerDegrees, offset); }
};

// A point of a clip that calls the handler `name` on the animated object's components.
struct AnimationEventMark {
    float normalizedTime;  // 0..1 within one loop of the clip
    std::string name;
};

// A procedural clip: `sample` writes the pose at a normalised time in [0, 1). A clip that lists
// its limbs gets a pose holding them at rest, in that order, and may pose them by index; one
// without a list names each limb it poses.
struct AnimationClip {
    std::string name;
    float length = 1.0f;  // seconds per loop at speed 1
    bool loop = true;
    std::vector<std::string> limbs;  // distinct names
    std::function<void(float normalizedTime, Pose& pose)> sample;
    std::vector<AnimationEventMark> events;
};

}  // namespace platform
