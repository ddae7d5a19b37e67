/*
 * Implements what a runner does while it runs, swims, climbs, lifts, hits or stands still.
 * EnterState starts the matching animation or mode and hands the state's side-ray mask to the
 * runner, OnUpdate moves the runner by one physics step, and ExitState switches the mode off
 * again. Speeds are asked from the runner on each step, so a changed value takes effect at once.
 * The owning runner must be set before a state is entered, whereas a missing animation controller
 * or mover is tolerated.
 */
#include "game/characters/states/CharacterStates.h"

#include "game/characters/CharacterAnimationController.h"
#include "game/characters/CharacterBehaviour.h"
#include "platform/physics/CharacterMover.h"
#include "platform/scene/Transform.h"
#include "platform/time/Time.h"

namespace CpiTemplate::Game::Scripts::Behaviours::States {

namespace {

// Gives null for a missing runner as well as for a missing controller, so callers need a single
// test.
CharacterAnimationController* Anim(Runner* runner) { return runner ? runner->CharacterAnimationController() : nullptr; }

void MoveRunner(Runner* runner, platform::Vector3 displacement) {
    if (platform::CharacterMover* mover = runner->CharacterMover()) mover->Move(displacement);
}

}  // namespace

void CharacterStateBehaviour::SetSideRayLayerMask() {
    // The mask comes from a virtual call, so ClimbStateBehaviour gets its own layer here without
    // overriding this method.
    if (CharacterBehaviour) CharacterBehaviour->SideRayMask = SideRayLayerMask();
}

platform::LayerMask CharacterStateBehaviour::SideRayLayerMask() const { return WallMask(); }

platform::LayerMask CharacterStateBehaviour::WallMask() {
    // Looked up on the first call and kept for the rest of the program, so later changes to the
    // layer names are not seen.
    static const platform::LayerMask mask = platform::LayerMask::GetMask({"Wall"});
    return mask;
}

platform::LayerMask CharacterStateBehaviour::ClimbWallMask() {
    static const platform::LayerMask mask = platform::LayerMask::GetMask({"ClimbWall"});
    return mask;
}

float CharacterStateBehaviour::StepTime() { return platform::Time::fixedDeltaTime(); }

// --- Empty

void EmptyStateBehaviour::EnterState() {
    // A freezing state can be left while paused, and its ExitState does not resume the animation.
    // Resuming here keeps the idle pose from starting frozen.
    if (auto* anim = Anim(CharacterBehaviour)) anim->ResumeCurrentAnimation();
    CharacterBehaviour->Idle();
    SetSideRayLayerMask();
}

// --- Run

void RunStateBehaviour::EnterState() {
    CharacterBehaviour->ToggleRun(true);
    SetSideRayLayerMask();
}

void RunStateBehaviour::PauseState() {
    if (IsPaused) return;
    IsPaused = true;
    if (auto* anim = Anim(CharacterBehaviour)) anim->Idle();
}

void RunStateBehaviour::ResumeState() {
    if (!IsPaused) return;
    IsPaused = false;
    // Pausing replaced the run animation with the idle one, so running has to be switched on
    // again; resuming the current animation would leave the runner idling.
    CharacterBehaviour->ToggleRun(true);
}

void RunStateBehaviour::OnUpdate() {
    Runner* runner = CharacterBehaviour;
    // Distance is speed times step time: with a step of 0.02 and a Run value of 5 the runner
    // advances 0.1 along its own forward axis.
    MoveRunner(runner, runner->transform().Forward() * (StepTime() * runner->GetMiniGameValue(MiniGameType::Run)));
    // Comes after the move, so the height is fitted at the new position and not at the one just
    // left.
    runner->FitToGround(0.2f);
}

void RunStateBehaviour::ExitState() { CharacterBehaviour->ToggleRun(false); }

// --- Freezing states

void FreezingStateBehaviour::PauseState() {
    // A repeated pause, or a resume without a pause, does nothing, so the calls need not be
    // balanced.
    if (IsPaused) return;
    IsPaused = true;
    if (auto* anim = Anim(CharacterBehaviour)) anim->PauseCurrentAnimation();
}

void FreezingStateBehaviour::ResumeState() {
    if (!IsPaused) return;
    IsPaused = false;
    if (auto* anim = Anim(CharacterBehaviour)) anim->ResumeCurrentAnimation();
}

// --- Swim

void SwimStateBehaviour::EnterState() {
    CharacterBehaviour->ToggleSwim(true);
    SetSideRayLayerMask();
}

void SwimStateBehaviour::OnUpdate() {
    Runner* runner = CharacterBehaviour;
    MoveRunner(runner, runner->transform().Forward() * (StepTime() * runner->GetMiniGameValue(MiniGameType::Swim)));
    runner->FitToGround(-1.7f);
}

void SwimStateBehaviour::ExitState() { CharacterBehaviour->ToggleSwim(false); }

// --- Climb

platform::LayerMask ClimbStateBehaviour::SideRayLayerMask() const { return ClimbWallMask(); }

void ClimbStateBehaviour::EnterState() {
    if (auto* anim = Anim(CharacterBehaviour)) anim->Climb(true);
    SetSideRayLayerMask();
}

void ClimbStateBehaviour::OnUpdate() {
    Runner* runner = CharacterBehaviour;
    // There is no FitToGround after this move, unlike in the other moving states, because gaining
    // height is the purpose of the climb.
    MoveRunner(runner, runner->transform().Up() * (StepTime() * runner->GetMiniGameValue(MiniGameType::Climb)));
}

void ClimbStateBehaviour::ExitState() {
    OnExitState.Raise();
    if (auto* anim = Anim(CharacterBehaviour)) anim->Climb(false);
}

// --- Lift

void LiftStateBehaviour::EnterState() {
    CharacterBehaviour->ToggleLift(true);
    SetSideRayLayerMask();
}

void LiftStateBehaviour::OnUpdate() {
    Runner* runner = CharacterBehaviour;
    MoveRunner(runner, runner->transform().Forward() * (StepTime() * runner->GetMiniGameValue(MiniGameType::Lift)));
    runner->FitToGround(0.2f);
}

void LiftStateBehaviour::ExitState() { CharacterBehaviour->ToggleLift(false); }

// --- Hit

void HitStateBehaviour::EnterState() {
    // This state has no OnUpdate of its own, so the empty one of the base runs and the runner
    // stays where it is.
    if (auto* anim = Anim(CharacterBehaviour)) anim->Hit(true);
    SetSideRayLayerMask();
}

void HitStateBehaviour::ExitState() {
    if (auto* anim = Anim(CharacterBehaviour)) anim->Hit(false);
}

}  // namespace CpiTemplate::Game::Scripts::Behaviours::States
