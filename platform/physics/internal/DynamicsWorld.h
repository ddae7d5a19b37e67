#pragma once

#include <cstdint>

#include <btBulletDynamicsCommon.h>

namespace platform::internal {

// Bullet's discrete world that leaves out island building and the contact solver on steps where
// no dynamic body is awake and none is about to be woken: a level's loose bricks sleep most of the
// race, and those stages cost more than everything else in such a step. Collision detection (the
// trigger contacts), the kinematic bookkeeping and the sleep timers run as on every step.
class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    // Steps that ran the solver, for tests and benchmarks.
    uint64_t SolvedSteps() const { return _solvedSteps; }

protected:
    void internalSingleStepSimulation(btScalar timeStep) override;

private:
    bool AnyDynamicBodyAwake() const;
    // Whether island building would wake a sleeping body: an awake kinematic object with contact
    // response shares a manifold with it.
    bool AnyKinematicContactWakes() const;

    uint64_t _solvedSteps = 0;
};

}  // namespace platform::internal
