#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/animation/AnimationClip.h"
#include "platform/core/Object.h"
#include "platform/scene/Component.h"

namespace platform {

class GameObject;

// One condition of a state: the bool parameter must have this value.
struct AnimatorCondition {
    std::string parameter;
    bool value = true;
};

// A row of the animator's table: the clip plays while every condition holds and no state of a
// higher priority (earlier on ties) holds too. A state without conditions always holds: give
// the fallback (idle) the lowest priority.
struct AnimatorState {
    std::string name;
    std::shared_ptr<const AnimationClip> clip;
    std::vector<AnimatorCondition> conditions;
    int priority = 0;
};

// Plays procedural clips on the limbs under its object, chosen each frame from bool parameters
// by the state table; switching states cross-fades. `speed` scales playback (0 freezes the pose,
// the clock and the events). Clip events call OnAnimationEvent(name) on every component of the
// animator's object, once per loop when the clip passes their time.
class Animator : public Component {
public:
    void SetBool(const std::string& name, bool value) {
        auto [it, inserted] = _params.try_emplace(name, value);
        if (!inserted && it->second == value) return;
        it->second = value;
        _chosenValid = false;
    }
    bool GetBool(const std::string& name) const;
    const std::map<std::string, bool>& Parameters() const { return _params; }

    float speed() const { return _speed; }
    void SetSpeed(float speed) { _speed = speed < 0.0f ? 0.0f : speed; }
    float crossFadeDuration() const { return _fade; }
    void SetCrossFadeDuration(float seconds) { _fade = seconds; }

    void AddState(AnimatorState state) {
        _states.push_back(std::move(state));
        _chosenValid = false;
    }
    void SetStates(std::vector<AnimatorState> states) {
        _states = std::move(states);
        _chosenValid = false;
    }
    const std::vector<AnimatorState>& States() const { return _states; }

    // Jumps to a state at once, without cross-fading (the table may pick another next frame).
    void Play(const std::string& stateName);

    // Name of the state playing (the one faded to during a transition); empty before the first
    // update or without states.
    const std::string& CurrentStateName() const;
    // Time in the current state in loops (1.5 = half way through the second loop).
    float NormalizedTime() const;
    bool IsInTransition() const { return _clip && _fadeWeight < 1.0f; }

    // Advances by `dt` seconds of game time (OnFrame does this with Time::deltaTime()).
    void Advance(float dt);
    // Puts the limbs back to their rest pose and forgets them; they are found again (and their
    // rest pose taken anew) on the next update. For figures whose parts were rebuilt.
    void Rebind();

    void OnFrame() override;
    void OnDestroyed() override;
    std::string TypeName() const override { return "Animator"; }

private:
    // A limb some pose named, found under the animator's object or not (yet).
    struct Limb {
        std::string name;
        Ref<GameObject> object;
        Vector3 restPosition;
        Quaternion restRotation;
        // The pose rotation last applied and the local rotation it left on the transform.
        bool posed = false;
        Quaternion poseRotation{};
        Quaternion appliedRotation{};
        // This update's sample, the pose of the last update (once posed, a limb is posed every
        // update: at rest when no clip moves it) and the pose a cross-fade starts from.
        bool sampled = false;
        bool held = false;
        bool fadesFrom = false;
        LimbPose sample;
        LimbPose pose;
        LimbPose from;
    };
    const AnimatorState* Choose() const;
    const AnimatorState* FindState(const std::string& name) const;
    void Enter(const AnimatorState& state, bool fade);
    void FireEvents(float from, float to, bool inclusiveStart);
    void Sample(float normalizedTime);
    void Compose();
    void ApplyPose(Limb& limb);
    GameObject* FindObject(Limb& limb);
    size_t LimbIndex(const std::string& name);

    std::map<std::string, bool> _params;
    std::vector<AnimatorState> _states;
    // The table's choice only changes with a parameter or the states: kept between updates.
    mutable const AnimatorState* _chosen = nullptr;
    mutable bool _chosenValid = false;
    float _speed = 1.0f;
    float _fade = 0.15f;

    std::string _stateName;
    std::shared_ptr<const AnimationClip> _clip;
    float _time = 0;     // seconds into the current loop
    int _loops = 0;      // loops completed in the current state
    bool _fresh = true;  // no time passed in the current state yet
    Pose _sample;        // scratch for the clip's sample, reused every update
    float _fadeWeight = 1.0f;

    // Limbs in the order poses first named them; a clip naming its limbs each sample names them
    // in the same order every update, so the search starts after the last one found.
    std::vector<Limb> _limbs;
    size_t _nextLimb = 0;
    // The limb of each of the current clip's listed limbs, found when the clip starts.
    std::vector<size_t> _clipLimbs;
    bool _clipBound = false;
    std::set<std::string> _warned;
};

}  // namespace platform
