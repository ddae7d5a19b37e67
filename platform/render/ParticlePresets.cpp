/*
 * Fills ParticleSettings for three effects and returns them by value, so a caller can adjust its
 * copy without touching the preset. Fields not set here keep the defaults of ParticleSettings.
 */
#include "platform/render/ParticlePresets.h"

namespace platform {

ParticleSettings ParticlePresets::Confetti() {
    ParticleSettings s;
    s.duration = 1.0f;
    s.looping = false;
    s.startLifetime = {2.0f, 3.0f};
    s.startSpeed = {5.0f, 9.0f};
    s.startSize = {0.12f, 0.22f};
    s.startRotation = {0, 360};
    s.angularVelocity = {-360, 360};
    s.palette = {{0.96f, 0.26f, 0.31f, 1}, {0.99f, 0.8f, 0.18f, 1},  {0.22f, 0.74f, 0.38f, 1},
                 {0.2f, 0.55f, 0.96f, 1},  {0.74f, 0.35f, 0.93f, 1}, {1.0f, 0.55f, 0.15f, 1}};
    s.gravityModifier = 0.5f;
    s.drag = 1.2f;
    // Alpha runs down to 0 over a particle's life, so pieces fade out rather than vanish: at half
    // age, half the alpha is left.
    s.endAlphaMultiplier = 0.0f;
    // No steady stream: the particles come from the burst below.
    s.rateOverTime = 0;
    s.bursts = {{0.0f, 80, 1, 0.1f}};
    s.shape = ParticleShape::Cone;
    s.direction = {0, 1, 0};
    s.coneAngle = 35;
    s.radius = 0.3f;
    s.look = ParticleLook::Square;
    s.maxParticles = 300;
    return s;
}

ParticleSettings ParticlePresets::Smoke() {
    ParticleSettings s;
    s.duration = 5.0f;
    s.looping = true;
    s.startLifetime = {2.0f, 3.0f};
    s.startSpeed = {0.4f, 0.9f};
    s.startSize = {0.5f, 0.9f};
    s.startRotation = {0, 360};
    s.angularVelocity = {-30, 30};
    s.startColorMin = {0.55f, 0.55f, 0.58f, 0.55f};
    s.startColorMax = {0.75f, 0.75f, 0.78f, 0.45f};
    s.gravityModifier = -0.03f;
    // Puffs grow while they fade: one of size 0.5 ends at 1.1.
    s.endSizeMultiplier = 2.2f;
    s.endAlphaMultiplier = 0.0f;
    // With lifetimes of up to 3 seconds, about 36 particles live at once, well below the maximum
    // of 200.
    s.rateOverTime = 12;
    s.shape = ParticleShape::Cone;
    s.direction = {0, 1, 0};
    s.coneAngle = 15;
    s.radius = 0.2f;
    s.look = ParticleLook::SoftCircle;
    s.maxParticles = 200;
    return s;
}

ParticleSettings ParticlePresets::HitSparks() {
    ParticleSettings s;
    s.duration = 0.3f;
    s.looping = false;
    s.startLifetime = {0.25f, 0.5f};
    s.startSpeed = {4.0f, 9.0f};
    s.startSize = {0.06f, 0.14f};
    s.startColorMin = {1.0f, 0.95f, 0.55f, 1};
    s.startColorMax = {1.0f, 0.6f, 0.15f, 1};
    s.gravityModifier = 1.0f;
    s.drag = 2.0f;
    s.endSizeMultiplier = 0.3f;
    s.endAlphaMultiplier = 0.0f;
    s.rateOverTime = 0;
    s.bursts = {{0.0f, 24, 1, 0.1f}};
    s.shape = ParticleShape::Sphere;
    s.radius = 0.1f;
    s.look = ParticleLook::SoftCircle;
    // Additive sparks cannot share a sprite batch with normally blended quads, even when both use
    // the soft circle.
    s.additive = true;
    s.maxParticles = 100;
    return s;
}

}  // namespace platform
