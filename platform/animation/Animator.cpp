#include "platform/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

namespace platform {

namespace {

GameObject* FindDescendant(GameObject& go, const std::string& name) {
    for (Transform* child : go.transform().Children()) {
        if (child->gameObject().Name() == name) return &child->gameObject();
        if (GameObject* deeper = FindDescendant(child->gameObject(), name)) return deeper;
    }
    return nullptr;
}

// Events per update are capped so a huge step cannot flood handlers.
constexpr int kMaxEventsPerUpdate = 64;

}  // namespace

bool Animator::GetBool(const std::string& name) const {
    auto it = _params.find(name);
    return it != _params.end() && it->second;
}

const std::string& Animator::CurrentStateName() const { return _stateName; }

float Animator::NormalizedTime() const {
    if (!_clip || _clip->length <= 0) return 0.0f;
    float u = _time / _clip->length;
    return _clip->loop ? static_cast<float>(_loops) + u : std::min(u, 1.0f);
}

const AnimatorState* Animator::FindState(const std::string& name) const {
    for (auto& s : _states)
        if (s.name == name) return &s;
    return nullptr;
}

const AnimatorState* Animator::Choose() const {
    if (_chosenValid) return _chosen;
    const AnimatorState* best = nullptr;
    for (auto& s : _states) {
        bool holds = std::all_of(s.conditions.begin(), s.conditions.end(),
                                 [&](const AnimatorCondition& c) { return GetBool(c.parameter) == c.value; });
        if (holds && (!best || s.priority > best->priority)) best = &s;
    }
    _chosen = best;
    _chosenValid = true;
    return best;
}

void Animator::Enter(const AnimatorState& state, bool fade) {
    _stateName = state.name;
    _clip = state.clip;
    _time = 0;
    _loops = 0;
    _fresh = true;
    _fromPose = _lastPose;
    _fadeWeight = fade && _fade > 0 ? 0.0f : 1.0f;
}

void Animator::Play(const std::string& stateName) {
    if (const AnimatorState* s = FindState(stateName))
        Enter(*s, false);
    else
        Log::Warning("Animator: no state '" + stateName + "' on '" + gameObject().Name() + "'");
}

void Animator::OnFrame() { Advance(Time::deltaTime()); }

void Animator::Advance(float dt) {
    // Speed 0 freezes everything, the choice of state included, until playback resumes.
    float step = dt * _speed;
    if (step <= 0.0f) return;

    const AnimatorState* chosen = Choose();
    if (chosen && chosen->name != _stateName) Enter(*chosen, !_stateName.empty());
    if (!_clip) return;

    float length = _clip->length > 0 ? _clip->length : 1.0f;
    float before = _time / length;
    float after = (_time + step) / length;
    if (_clip->loop) {
        // Keep the clock within one loop so long plays keep their precision.
        float loops = std::floor(after);
        _loops += static_cast<int>(loops);
        _time = (after - loops) * length;
    } else {
        after = std::min(after, 1.0f);
        _time = after * length;
    }
    if (_fadeWeight < 1.0f) _fadeWeight = std::min(1.0f, _fadeWeight + step / _fade);

    _sample.limbs.clear();
    if (_clip->sample) {
        float u = _clip->loop ? _time / length : after;
        _clip->sample(u, _sample);
    }
    if (_fadeWeight < 1.0f) {
        Pose::Blend(_fromPose, _sample, _fadeWeight, _blend);
        std::swap(_sample, _blend);
    }
    // Limbs an earlier clip moved but this one leaves alone go back to rest. Samples mostly name
    // the same limbs in the same order, so each is first looked for where the last sample had it.
    size_t next = 0;
    for (auto& [name, limb] : _lastPose.limbs) {
        auto at = _sample.limbs.begin() + static_cast<std::ptrdiff_t>(next);
        if (next < _sample.limbs.size() && at->first == name)
            ++next;
        else if (!_sample.limbs.contains(name))
            _sample.limbs[name] = LimbPose{};
    }
    ApplyPose(_sample);
    std::swap(_lastPose, _sample);

    bool fresh = _fresh;
    _fresh = false;
    FireEvents(before, after, fresh);
}

void Animator::FireEvents(float from, float to, bool inclusiveStart) {
    if (!_clip || _clip->events.empty()) return;
    struct Due {
        float at;
        const std::string* name;
    };
    std::vector<Due> due;
    for (const AnimationEventMark& e : _clip->events) {
        if (_clip->loop) {
            // Every loop k where e + k falls inside the step.
            float first = inclusiveStart ? std::ceil(from - e.normalizedTime) : std::floor(from - e.normalizedTime) + 1;
            for (float k = std::max(first, 0.0f); e.normalizedTime + k <= to + 1e-6f; k += 1.0f) {
                due.push_back({e.normalizedTime + k, &e.name});
                if (due.size() >= kMaxEventsPerUpdate) break;
            }
        } else {
            float t = e.normalizedTime;
            if ((inclusiveStart ? t >= from : t > from) && t <= to + 1e-6f) due.push_back({t, &e.name});
        }
    }
    std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.at < b.at; });
    if (due.size() > kMaxEventsPerUpdate) due.resize(kMaxEventsPerUpdate);

    // Handlers may change the animator or destroy its object: keep the clip and check liveness.
    auto clip = _clip;
    Ref<Animator> self(this);
    Ref<GameObject> owner(&gameObject());
    for (const Due& d : due) {
        if (!self || !owner) return;
        std::vector<Ref<Component>> targets;
        for (auto& c : owner->Components()) targets.emplace_back(c.get());
        bool handled = false;
        for (auto& t : targets)
            if (Component* c = t.Get(); c && owner && !owner->IsDestroyRequested())
                handled = c->OnAnimationEvent(*d.name) || handled;
        if (!handled && self && _warned.insert(*d.name).second)
            Log::Warning("Animator: animation event '" + *d.name + "' has no handler on '" + owner->Name() + "'");
    }
}

Animator::Limb* Animator::FindLimb(const std::string& name) {
    Limb* known = nullptr;
    for (size_t k = 0, n = _limbs.size(); k < n && !known; ++k)
        if (Limb& limb = _limbs[(_nextLimb + k) % n]; limb.name == name) known = &limb;
    if (known && known->object) {
        _nextLimb = static_cast<size_t>(known - _limbs.data()) + 1;
        return known;
    }
    // Missing limbs are looked for again later: figures get their parts built after the animator.
    GameObject* go = FindDescendant(gameObject(), name);
    if (!go) return nullptr;
    Limb limb{name, go, go->transform().LocalPosition(), go->transform().LocalRotation()};
    if (known)
        *known = std::move(limb);
    else
        known = &_limbs.emplace_back(std::move(limb));
    _nextLimb = static_cast<size_t>(known - _limbs.data()) + 1;
    return known;
}

void Animator::ApplyPose(const Pose& pose) {
    for (auto& [name, p] : pose.limbs) {
        Limb* limb = FindLimb(name);
        if (!limb) continue;
        GameObject* go = limb->object.Get();
        if (!go) continue;
        // What the pose leaves as it is is not written again: no renormalising, no move to mirror.
        Transform& t = go->transform();
        if (!limb->posed || !BitwiseEqual(p.rotation, limb->poseRotation) ||
            !BitwiseEqual(t.LocalRotation(), limb->appliedRotation)) {
            t.SetLocalRotation(limb->restRotation * p.rotation);
            limb->posed = true;
            limb->poseRotation = p.rotation;
            limb->appliedRotation = t.LocalRotation();
        }
        const Vector3 position = limb->restPosition + p.offset;
        if (!BitwiseEqual(position, t.LocalPosition())) t.SetLocalPosition(position);
    }
}

void Animator::Rebind() {
    // Put limbs back to rest first so a rebind does not take a mid-swing pose as rest.
    for (Limb& limb : _limbs)
        if (GameObject* go = limb.object.Get()) {
            go->transform().SetLocalRotation(limb.restRotation);
            go->transform().SetLocalPosition(limb.restPosition);
        }
    _limbs.clear();
    _lastPose = {};
    _fromPose = {};
}

void Animator::OnDestroyed() { _limbs.clear(); }

}  // namespace platform
