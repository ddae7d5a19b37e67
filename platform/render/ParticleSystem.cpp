/*
 * Simulates particles on the CPU. Each step first ages and moves the live particles and drops the
 * expired ones, then walks the step's emission cycle by cycle, bursts before the steady rate. Both
 * kinds of emission end in EmitOne, which is told how much of the step is left after the birth
 * time and moves the new particle on by that much, so spacing does not depend on the frame rate.
 * The cycle time, the fractional emission count and the fresh-cycle flag carry over between steps,
 * and Play resets all three.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/Transform.h"
#include "platform/time/Time.h"

namespace platform {

namespace {
// Shared by the whole program, so systems with randomSeed 0 get different seeds: the first to emit
// takes 0x5eed0001, the next 0x5eed0002.
uint32_t g_seedCounter = 0;
constexpr float kGravity = 9.81f;
}  // namespace

ParticleSystem::~ParticleSystem() { RenderRegistry::ParticleSystems().Remove(this); }

void ParticleSystem::OnActivated() {
    RenderRegistry::ParticleSystems().Add(this);
    if (settings.playOnAwake) Play();
}

void ParticleSystem::OnDeactivated() { RenderRegistry::ParticleSystems().Remove(this); }

void ParticleSystem::OnFrame() { Simulate(settings.useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime()); }

void ParticleSystem::Seed() {
    // Seeding waits for the first emission, so randomSeed can be set until then and has no effect
    // afterwards. Play does not reseed; a replay continues the sequence.
    if (_seeded) return;
    _rng.seed(settings.randomSeed ? settings.randomSeed : 0x5eed0000u + ++g_seedCounter);
    _seeded = true;
}

float ParticleSystem::Range(Vector2 r) {
    // A constant range uses up no random number. Otherwise the ends are sorted, because the
    // distribution requires the lower one first.
    if (r.x == r.y) return r.x;
    return std::uniform_real_distribution<float>(std::min(r.x, r.y), std::max(r.x, r.y))(_rng);
}

void ParticleSystem::Play() {
    // A one-shot system that is only waiting for its last particles has _playing set and _emitting
    // clear, so Play restarts it.
    if (_playing && _emitting) return;
    _playing = true;
    _emitting = true;
    _time = 0;
    _emitAccumulator = 0;
    _freshCycle = true;
}

void ParticleSystem::Stop(ParticleStopBehavior behavior) {
    _playing = false;
    _emitting = false;
    if (behavior == ParticleStopBehavior::StopEmittingAndClear) Clear();
}

void ParticleSystem::Clear() { _particles.clear(); }

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) EmitOne(0);
}

void ParticleSystem::Advance(Particle& p, float dt) const {
    p.age += dt;
    // Velocity changes before position, so the move uses the new speed. The clamp stops strong
    // drag from reversing the motion: drag 5 over 0.3 s gives 1 - 1.5, which becomes 0.
    p.velocity = (p.velocity + Vector3{0, -kGravity * settings.gravityModifier * dt, 0}) *
                 std::max(0.0f, 1.0f - settings.drag * dt);
    p.position += p.velocity * dt;
    p.rotation += p.angularVelocity * dt;
}

void ParticleSystem::EmitOne(float advance) {
    // At the cap a particle is dropped, not postponed, and no random numbers are drawn for it.
    if (static_cast<int>(_particles.size()) >= settings.maxParticles) return;
    Seed();
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    Vector3 axis = settings.direction.sqrMagnitude() > 1e-8f ? settings.direction.normalized() : Vector3::forward();
    Vector3 localPos, localDir = axis;
    switch (settings.shape) {
        case ParticleShape::Point:
            break;
        case ParticleShape::Cone: {
            // A direction inside the cone (uniform over its cap) and a start point on its base disc.
            Quaternion toAxis = Quaternion::FromTo(Vector3::forward(), axis);
            float cosMax = std::cos(settings.coneAngle * Mathf::Deg2Rad);
            // Drawing the cosine evenly spreads directions evenly over the cap. For a 60 degree
            // cone cosMax is 0.5, and a draw of 0.5 gives 0.75, about 41 degrees off the axis.
            float cosT = 1.0f - unit(_rng) * (1.0f - cosMax);
            float sinT = std::sqrt(std::max(0.0f, 1.0f - cosT * cosT));
            float phi = unit(_rng) * 2.0f * Mathf::PI;
            localDir = toAxis * Vector3{sinT * std::cos(phi), sinT * std::sin(phi), cosT};
            // The square root keeps the disc evenly filled: a quarter of the draws land inside
            // half the radius.
            float r = settings.radius * std::sqrt(unit(_rng));
            float a = unit(_rng) * 2.0f * Mathf::PI;
            localPos = toAxis * Vector3{r * std::cos(a), r * std::sin(a), 0};
            break;
        }
        case ParticleShape::Sphere: {
            float z = unit(_rng) * 2.0f - 1.0f;
            float phi = unit(_rng) * 2.0f * Mathf::PI;
            float s = std::sqrt(std::max(0.0f, 1.0f - z * z));
            localDir = {s * std::cos(phi), s * std::sin(phi), z};
            // The cube root does the same for a volume: a draw of 0.125 gives half the radius.
            localPos = localDir * (settings.radius * std::cbrt(unit(_rng)));
            break;
        }
    }
    const Transform& t = transform();
    Particle p;
    p.position = t.TransformPoint(localPos);
    p.velocity = t.TransformDirection(localDir) * Range(settings.startSpeed);
    if (!settings.palette.empty()) {
        p.startColor = settings.palette[std::uniform_int_distribution<size_t>(0, settings.palette.size() - 1)(_rng)];
    } else {
        p.startColor = Color::Lerp(settings.startColorMin, settings.startColorMax, unit(_rng));
    }
    p.startSize = Range(settings.startSize);
    p.rotation = Range(settings.startRotation);
    p.angularVelocity = Range(settings.angularVelocity);
    p.lifetime = std::max(Range(settings.startLifetime), 1e-4f);
    // Emitted part-way through the step: it has lived the rest of it already.
    if (advance > 0) Advance(p, advance);
    // Also rejects a lifetime of zero or less: it was raised to 1e-4, which this slack counts as
    // already over.
    if (p.age >= p.lifetime - 1e-4f) return;
    _particles.push_back(p);
}

void ParticleSystem::FireBursts(float from, float to, bool includeFrom, float stepEnd) {
    for (const auto& b : settings.bursts)
        for (int k = 0; k < std::max(b.cycles, 1); ++k) {
            float at = b.time + static_cast<float>(k) * b.interval;
            if ((at > from || (includeFrom && at == from)) && at <= to)
                for (int i = 0; i < b.count; ++i) EmitOne(stepEnd - at);
        }
}

void ParticleSystem::Simulate(float dt) {
    if (dt < 0) dt = 0;
    // Move and age the particles there are; the dead go. A little slack so a lifetime summed
    // from frame steps ends on the frame it should.
    for (auto& p : _particles) Advance(p, dt);
    std::erase_if(_particles, [](const Particle& p) { return p.age >= p.lifetime - 1e-4f; });

    if (!_playing) return;
    if (!_emitting) {
        if (_particles.empty()) _playing = false;
        return;
    }
    // Emission over this step, cycle by cycle: bursts whose time falls in the step, then the
    // rate. Times below are within the cycle; `end` is where the step ends on the same axis.
    const float duration = std::max(settings.duration, 0.01f);
    float remaining = dt;
    // With duration 5, _time 4.9 and dt 0.3, `end` is 5.2. The first pass covers 0.1, then `end`
    // becomes 0.2 and the second pass covers the other 0.2.
    float end = _time + dt;
    if (_freshCycle) FireBursts(0, 0, true, end);
    _freshCycle = false;
    while (true) {
        float step = std::min(remaining, std::max(duration - _time, 0.0f));
        FireBursts(_time, _time + step, false, end);
        if (settings.rateOverTime > 0) {
            double before = _emitAccumulator;
            _emitAccumulator += static_cast<double>(settings.rateOverTime) * step;
            // The fraction carries over to the next step. At rate 10 with 0.7 saved, a step of
            // 0.05 reaches 1.2: one particle is born 0.03 s into the step and 0.2 stays. The slack
            // absorbs rounding just below a whole number.
            int n = static_cast<int>(std::floor(_emitAccumulator + 1e-6));
            for (int j = 1; j <= n; ++j) {
                float at = _time + static_cast<float>((j - before) / settings.rateOverTime);
                EmitOne(std::max(end - at, 0.0f));
            }
            _emitAccumulator -= n;
        }
        _time += step;
        remaining -= step;
        if (_time < duration - 1e-6f) break;
        if (!settings.looping) {
            _time = duration;
            _emitting = false;
            if (_particles.empty()) _playing = false;
            break;
        }
        _time = 0;  // next cycle
        end -= duration;
        FireBursts(0, 0, true, end);
        // A step that ends exactly with the cycle has already fired the next cycle's time 0 bursts
        // just above, so _freshCycle stays clear.
        if (remaining <= 0) break;
    }
}

}  // namespace platform
