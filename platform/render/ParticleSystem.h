#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "platform/math/Math.h"
#include "platform/render/RenderRegistry.h"
#include "platform/scene/Component.h"
#include "platform/texture/Texture2D.h"

namespace platform {

struct ParticleBurst {
    float time = 0;  // seconds into the system's cycle
    int count = 10;
    int cycles = 1;         // how many times it fires
    float interval = 0.1f;  // seconds between cycles
};

enum class ParticleShape { Point, Cone, Sphere };
enum class ParticleLook { SoftCircle, Square };
enum class ParticleStopBehavior { StopEmitting, StopEmittingAndClear };

// Everything that shapes a particle system; the presets fill one in.
struct ParticleSettings {
    // Main: one cycle lasts `duration`; looping systems start the next cycle at once.
    float duration = 5.0f;
    bool looping = true;
    bool playOnAwake = true;
    bool useUnscaledTime = false;
    int maxParticles = 1000;
    // Start values, each drawn uniformly from [min, max].
    Vector2 startLifetime{5, 5};
    Vector2 startSpeed{5, 5};
    Vector2 startSize{1, 1};
    Vector2 startRotation{0, 0};    // degrees
    Vector2 angularVelocity{0, 0};  // degrees per second
    Color startColorMin = Color::white();
    Color startColorMax = Color::white();
    std::vector<Color> palette;  // when set, each particle takes one of these instead
    float gravityModifier = 0;   // multiples of 9.81 m/s^2 downwards
    float drag = 0;              // fraction of speed lost per second
    // Over the lifetime: size and alpha move linearly from the start value to these multiples.
    float endSizeMultiplier = 1;
    float endAlphaMultiplier = 1;
    // Emission.
    float rateOverTime = 10;  // particles per second while emitting
    std::vector<ParticleBurst> bursts;
    // Shape, in the object's frame: a cone opens around `direction`, a sphere emits outwards.
    ParticleShape shape = ParticleShape::Cone;
    Vector3 direction{0, 0, 1};
    float coneAngle = 25;  // degrees
    float radius = 1;
    // Look.
    ParticleLook look = ParticleLook::SoftCircle;
    bool additive = false;
    std::shared_ptr<Texture2D> texture;  // replaces the built-in look when set
    uint32_t randomSeed = 0;             // 0 picks a seed per system
};

struct Particle {
    Vector3 position;  // world space
    Vector3 velocity;
    Color startColor;
    float startSize = 1;
    float rotation = 0;
    float angularVelocity = 0;
    float age = 0;
    float lifetime = 1;

    float NormalizedAge() const { return lifetime > 0 ? age / lifetime : 1.0f; }
};

// CPU particles simulated in world space, advanced in OnFrame by game time (or real time), in
// every render mode; only drawing needs GL.
class ParticleSystem : public Component {
public:
    ParticleSystem() = default;
    explicit ParticleSystem(ParticleSettings s) : settings(std::move(s)) {}
    ~ParticleSystem() override;

    ParticleSettings settings;

    // Starts (or resumes) emitting from the start of a cycle; a playing system is left as it is.
    void Play();
    void Stop(ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
    void Clear();
    // Emits `count` particles now, whether playing or not.
    void Emit(int count);
    // Advances the system by `dt` seconds (OnFrame calls this).
    void Simulate(float dt);

    // True from Play until stopped, or for a one-shot system until its cycle ended and its last
    // particle died.
    bool IsPlaying() const { return _playing; }
    bool IsEmitting() const { return _playing && _emitting; }
    bool IsAlive() const { return _playing || !_particles.empty(); }
    int ParticleCount() const { return static_cast<int>(_particles.size()); }
    const std::vector<Particle>& particles() const { return _particles; }
    // Seconds into the current cycle.
    float time() const { return _time; }

    std::string TypeName() const override { return "ParticleSystem"; }
    void OnActivated() override;
    void OnDeactivated() override;
    void OnFrame() override;

private:
    template <typename>
    friend class RegistryList;
    void EmitOne(float advance);
    void Advance(Particle& p, float dt) const;
    void FireBursts(float from, float to, bool includeFrom, float stepEnd);
    float Range(Vector2 r);
    void Seed();

    int _registryIndex = -1;
    std::vector<Particle> _particles;
    bool _playing = false;
    bool _emitting = false;
    bool _freshCycle = false;  // bursts at time 0 still to fire
    float _time = 0;
    double _emitAccumulator = 0;
    std::mt19937 _rng;
    bool _seeded = false;
};

}  // namespace platform
