/*
 * Turns a runner's actions into bool parameters on its animator and passes the hitting clip's
 * event on to game code. The action methods clear the mini-game flags and then write their own
 * flag through Set, which does nothing when there is no animator. Pausing works on the animator's
 * speed instead, so the flags survive it.
 */
#include "game/characters/CharacterAnimationController.h"

#include "platform/animation/Animator.h"
#include "platform/animation/ProceduralClips.h"
#include "platform/scene/GameObject.h"

namespace CpiTemplate::Game::Scripts::Behaviours {

void CharacterAnimationController::OnCreate() {
    if (!_anim) _anim = gameObject().GetComponent<platform::Animator>();
}

void CharacterAnimationController::Set(const char* parameter, bool value) {
    if (platform::Animator* anim = _anim.Get()) anim->SetBool(parameter, value);
}

void CharacterAnimationController::ResetAllAnimationStates() {
    Set(IsSwimming, false);
    Set(IsClimbing, false);
    Set(IsHitting, false);
    Set(IsDancing, false);
    Set(IsSad, false);
    Set(IsHanging, false);
}

// Clears the foot-running flag as well as the mini-game ones; within this class the wheel-running
// flag is written only by WheelRun.
void CharacterAnimationController::Idle() {
    ResetAllAnimationStates();
    Set(IsRunning, false);
}

void CharacterAnimationController::Run(bool on) {
    ResetAllAnimationStates();
    Set(IsRunning, on);
}

void CharacterAnimationController::WheelRun(bool on) {
    ResetAllAnimationStates();
    Set(IsWheelRunning, on);
}

void CharacterAnimationController::Swim(bool on) {
    ResetAllAnimationStates();
    Set(IsSwimming, on);
}

void CharacterAnimationController::Climb(bool on) {
    ResetAllAnimationStates();
    Set(IsClimbing, on);
}

void CharacterAnimationController::Hit(bool on) {
    ResetAllAnimationStates();
    Set(IsHitting, on);
}

void CharacterAnimationController::Dance(bool on) {
    ResetAllAnimationStates();
    Set(IsDancing, on);
}

void CharacterAnimationController::Sad(bool on) {
    ResetAllAnimationStates();
    Set(IsSad, on);
}

void CharacterAnimationController::Lift(bool on) {
    ResetAllAnimationStates();
    Set(IsHanging, on);
}

// Calls must alternate with ResumeCurrentAnimation, since each pause saves whatever speed it
// finds: an animator at 1.5 stops at 0 and comes back at 1.5.
void CharacterAnimationController::PauseCurrentAnimation() {
    platform::Animator* anim = _anim.Get();
    if (!anim) return;
    _lastAnimationSpeed = anim->speed();
    anim->SetSpeed(0);
}

void CharacterAnimationController::ResumeCurrentAnimation() {
    if (platform::Animator* anim = _anim.Get()) anim->SetSpeed(_lastAnimationSpeed);
}

void CharacterAnimationController::PlayHitParticle() { OnHit.Raise(); }

// An event with another name returns false and raises nothing. The hit event reaches OnHit, where
// CharacterBehaviour listens to land its blow on the current wall.
bool CharacterAnimationController::OnAnimationEvent(const std::string& name) {
    if (name != platform::ProceduralClips::kHitEvent) return false;
    PlayHitParticle();
    return true;
}

}  // namespace CpiTemplate::Game::Scripts::Behaviours
