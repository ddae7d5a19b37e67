/*
 * Drives limb transforms from a table of clips. On an update that moves time, Advance picks a
 * state and moves the clock and fade, then Sample stores the clip's pose per limb, Compose blends
 * it during a fade with the pose held at the last switch, and ApplyPose writes it relative to the
 * limb's rest transform. Events fire last because their handlers may change or destroy the
 * animator. Limbs are referred to by index into one shared list, so whatever clears that list must
 * also drop the clip's binding.
 */
#include "platform/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

namespace platform {

namespace {

// Depth first: a child's whole subtree is searched before its next sibling, so the first match in
// that order wins among equal names.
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

// A parameter that was never set reads as false, so a condition asking for false holds without it.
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

// The cached pointer leads into _states, which is why AddState and SetStates must invalidate it.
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
    // Starting from limb.pose, which may itself be a blend, lets a switch in the middle of a fade
    // continue without a jump.
    for (Limb& limb : _limbs) {
        limb.fadesFrom = limb.held;
        limb.from = limb.pose;
    }
    _fadeWeight = fade && _fade > 0 ? 0.0f : 1.0f;
    _clipBound = false;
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
    // With no row holding, the current clip plays on. The first state has nothing to fade from, so
    // it starts at full weight.
    if (chosen && chosen->name != _stateName) Enter(*chosen, !_stateName.empty());
    if (!_clip) return;

    float length = _clip->length > 0 ? _clip->length : 1.0f;
    float before = _time / length;
    // `after` stays unwrapped for FireEvents: with a looping clip of length 2, _time 1.5 and step
    // 1 the span is 0.75 to 1.25, while one loop is counted and _time becomes 0.5.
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

    Sample(_clip->loop ? _time / length : after);
    Compose();

    // Cleared before the events run, since a handler calling Play sets it again for the new state.
    bool fresh = _fresh;
    _fresh = false;
    FireEvents(before, after, fresh);
}

// Covers the times after `from` up to `to`; a fresh state includes `from` too, so a mark at 0
// fires on its first update. A one-shot clip that has ended spans 1 to 1 and fires nothing more.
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
            // For a mark at 0.1 and a step from 0.75 to 1.25, first is floor(0.65) + 1 = 1, giving
            // one event at 1.1. The clamp to 0 keeps a mark at 1 from firing at the very start.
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
        // The call stands left of || so that a component after one that handled the event still
        // receives it.
        for (auto& t : targets)
            if (Component* c = t.Get(); c && owner && !owner->IsDestroyRequested())
                handled = c->OnAnimationEvent(*d.name) || handled;
        if (!handled && self && _warned.insert(*d.name).second)
            Log::Warning("Animator: animation event '" + *d.name + "' has no handler on '" + owner->Name() + "'");
    }
}

void Animator::Sample(float normalizedTime) {
    // Done once per clip start: _clipLimbs[i] is the place in _limbs of the clip's limb i,
    // matching the order Name() gives the scratch pose.
    if (!_clipBound) {
        _clipLimbs.clear();
        for (const std::string& name : _clip->limbs) _clipLimbs.push_back(LimbIndex(name));
        _sample.limbs.Name(_clip->limbs);
        _clipBound = true;
    }
    if (_clip->limbs.empty())
        _sample.limbs.clear();
    else
        _sample.limbs.Rest();
    if (_clip->sample) _clip->sample(normalizedTime, _sample);

    for (Limb& limb : _limbs) limb.sampled = false;
    size_t i = 0;
    for (auto& [name, pose] : _sample.limbs) {
        Limb& limb = _limbs[i < _clipLimbs.size() ? _clipLimbs[i] : LimbIndex(name)];
        ++i;
        limb.sampled = true;
        limb.sample = pose;
    }
}

void Animator::Compose() {
    // A cross-fade blends every limb either side poses (from or to rest); limbs an earlier clip
    // moved but neither side poses go back to rest.
    const bool fading = _fadeWeight < 1.0f;
    const float weight = Mathf::Clamp01(_fadeWeight);
    const LimbPose rest;
    for (Limb& limb : _limbs) {
        if (fading && (limb.fadesFrom || limb.sampled)) {
            const LimbPose& a = limb.fadesFrom ? limb.from : rest;
            const LimbPose& b = limb.sampled ? limb.sample : rest;
            limb.pose = {Quaternion::Slerp(a.rotation, b.rotation, weight), Vector3::Lerp(a.offset, b.offset, weight)};
        } else if (limb.sampled) {
            limb.pose = limb.sample;
        } else if (limb.held) {
            limb.pose = rest;
        } else {
            continue;
        }
        limb.held = true;
        ApplyPose(limb);
    }
}

// Growing the list can move its elements, so callers keep the index. The modulo also copes with a
// _nextLimb left past the end after the list was cleared.
size_t Animator::LimbIndex(const std::string& name) {
    for (size_t k = 0, n = _limbs.size(); k < n; ++k)
        if (size_t at = (_nextLimb + k) % n; _limbs[at].name == name) {
            _nextLimb = at + 1;
            return at;
        }
    _limbs.emplace_back().name = name;
    _nextLimb = _limbs.size();
    return _limbs.size() - 1;
}

GameObject* Animator::FindObject(Limb& limb) {
    // Missing limbs are looked for again later: figures get their parts built after the animator.
    GameObject* go = FindDescendant(gameObject(), limb.name);
    if (!go) return nullptr;
    limb.object = go;
    // Whatever local transform the object has now becomes its rest pose.
    limb.restPosition = go->transform().LocalPosition();
    limb.restRotation = go->transform().LocalRotation();
    limb.posed = false;
    return go;
}

void Animator::ApplyPose(Limb& limb) {
    GameObject* go = limb.object.Get();
    if (!go && !(go = FindObject(limb))) return;
    const LimbPose& p = limb.pose;
    // What the pose leaves as it is is not written again: no renormalising, no move to mirror.
    Transform& t = go->transform();
    // The last comparison catches a rotation changed from elsewhere since the last write, which is
    // then overwritten.
    if (!limb.posed || !BitwiseEqual(p.rotation, limb.poseRotation) ||
        !BitwiseEqual(t.LocalRotation(), limb.appliedRotation)) {
        t.SetLocalRotation(limb.restRotation * p.rotation);
        limb.posed = true;
        limb.poseRotation = p.rotation;
        // Read back rather than copied, since the transform may store a slightly different value
        // than it was given.
        limb.appliedRotation = t.LocalRotation();
    }
    const Vector3 position = limb.restPosition + p.offset;
    if (!BitwiseEqual(position, t.LocalPosition())) t.SetLocalPosition(position);
}

void Animator::Rebind() {
    // Put limbs back to rest first so a rebind does not take a mid-swing pose as rest.
    for (Limb& limb : _limbs)
        if (GameObject* go = limb.object.Get()) {
            go->transform().SetLocalRotation(limb.restRotation);
            go->transform().SetLocalPosition(limb.restPosition);
        }
    _limbs.clear();
    _clipBound = false;
}

// Unlike Rebind, this leaves the transforms as they are.
void Animator::OnDestroyed() {
    _limbs.clear();
    _clipBound = false;
}

}  // namespace platform
