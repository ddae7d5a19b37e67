#pragma once

#include <cstdint>

#include <btBulletDynamicsCommon.h>

namespace platform::internal {

// Bullet's discrete world that leaves out island building and the contact solver on steps where
// no dynamic body is awake and none is about to be woken: a level's loose bricks sleep most of the
// race, and those stages cost more than everything else in such a step. Collision detection (the
// trigger contacts), the kinematic bookkeeping and the sleep timers run as on every step. Sleeping
// bodies are not damped or predicted either: their velocities are zero (every velocity change wakes
// a body), and the predicted pose is written afresh before anything reads it again.
//
// Its sleep delay (how long a body must stay below its sleeping thresholds before its island may
// sleep) is its own instead of Bullet's process-wide `gDeactivationTime`, which it starts from.
class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    // Steps that ran the solver, for tests and benchmarks.
    uint64_t SolvedSteps() const { return _solvedSteps; }

    btScalar SleepDelay() const { return _sleepDelay; }
    // 0: bodies never sleep.
    void SetSleepDelay(btScalar seconds) { _sleepDelay = seconds; }

protected:
    void internalSingleStepSimulation(btScalar timeStep) override;
    void updateActivationState(btScalar timeStep) override;
    void predictUnconstraintMotion(btScalar timeStep) override;

private:
    bool AnyDynamicBodyAwake() const;
    // Whether island building would wake a sleeping body: an awake kinematic object with contact
    // response shares a manifold with it.
    bool AnyKinematicContactWakes() const;

    bool WantsSleeping(const btRigidBody& body) const;

    uint64_t _solvedSteps = 0;
    btScalar _sleepDelay = gDeactivationTime;
};

}  // namespace platform::internal
