/*
 * Chooses for each step between Bullet's full sequence and a shorter one for when every dynamic
 * body sleeps. The short path still detects collisions, then solves only if a kinematic contact
 * would wake a sleeper or a constraint exists. Sleep timers are advanced at the end of the step,
 * and the states they set decide which path the next step takes.
 */
#include "platform/physics/internal/DynamicsWorld.h"

namespace platform::internal {

namespace {

bool IsDynamic(const btCollisionObject& o) { return !o.isStaticOrKinematicObject(); }

// Kinematic triggers have no contact response, so they wake nothing.
bool WakesOther(const btCollisionObject& kinematic, const btCollisionObject& other) {
    return kinematic.isKinematicObject() && kinematic.getActivationState() != ISLAND_SLEEPING &&
           kinematic.hasContactResponse() && IsDynamic(other);
}

}  // namespace

void DynamicsWorld::internalSingleStepSimulation(btScalar timeStep) {
    if (AnyDynamicBodyAwake()) {
        ++_solvedSteps;
        btDiscreteDynamicsWorld::internalSingleStepSimulation(timeStep);
        return;
    }
    // The base class's sequence; the stages skipped below change nothing while every dynamic body
    // sleeps (islands of sleepers stay asleep, the solver gets no bodies).
    if (m_internalPreTickCallback) m_internalPreTickCallback(this, timeStep);
    predictUnconstraintMotion(timeStep);
    btDispatcherInfo& dispatchInfo = getDispatchInfo();
    dispatchInfo.m_timeStep = timeStep;
    dispatchInfo.m_stepCount = 0;
    dispatchInfo.m_debugDraw = getDebugDrawer();
    createPredictiveContacts(timeStep);
    performDiscreteCollisionDetection();
    // Must follow collision detection, which refreshes the manifolds examined here.
    if (AnyKinematicContactWakes() || getNumConstraints() > 0) {
        ++_solvedSteps;
        // The solver works island by island, so the islands are grouped first.
        calculateSimulationIslands();
        getSolverInfo().m_timeStep = timeStep;
        solveConstraints(getSolverInfo());
    }
    integrateTransforms(timeStep);
    updateActions(timeStep);
    updateActivationState(timeStep);
    if (m_internalTickCallback) m_internalTickCallback(this, timeStep);
}

// Bullet's own pass over the awake bodies only: a level's fallen bricks lie asleep for most of the
// ten seconds before they are removed.
void DynamicsWorld::predictUnconstraintMotion(btScalar timeStep) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody& body = *m_nonStaticRigidBodies[i];
        // The list also holds kinematic bodies, which follow their transforms and need no
        // prediction.
        if (!IsDynamic(body) || !body.isActive()) continue;
        body.applyDamping(timeStep);
        body.predictIntegratedTransform(timeStep, body.getInterpolationWorldTransform());
    }
}

// Bullet's own pass, with the world's delay in place of the global one.
void DynamicsWorld::updateActivationState(btScalar timeStep) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (!body) continue;
        // Runs before WantsSleeping because it advances or resets the still time read there.
        body->updateDeactivation(timeStep);
        if (!WantsSleeping(*body)) {
            if (body->getActivationState() != DISABLE_DEACTIVATION) body->setActivationState(ACTIVE_TAG);
        } else if (body->isStaticOrKinematicObject()) {
            // A kinematic body sleeps at once; a dynamic one is only marked below, because its
            // whole island has to agree.
            body->setActivationState(ISLAND_SLEEPING);
        } else {
            if (body->getActivationState() == ACTIVE_TAG) body->setActivationState(WANTS_DEACTIVATION);
            if (body->getActivationState() == ISLAND_SLEEPING) {
                body->setAngularVelocity(btVector3(0, 0, 0));
                body->setLinearVelocity(btVector3(0, 0, 0));
            }
        }
    }
}

bool DynamicsWorld::WantsSleeping(const btRigidBody& body) const {
    const int state = body.getActivationState();
    if (state == DISABLE_DEACTIVATION || gDisableDeactivation || _sleepDelay == 0) return false;
    // A body already asleep or marked stays so without consulting its timer, until something else
    // changes its state.
    if (state == ISLAND_SLEEPING || state == WANTS_DEACTIVATION) return true;
    // With a delay of 0.4, a body still for 0.3 s stays awake and one still for 0.5 s wants to
    // sleep.
    return body.getDeactivationTime() > _sleepDelay;
}

bool DynamicsWorld::AnyDynamicBodyAwake() const {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        const btRigidBody& body = *m_nonStaticRigidBodies[i];
        if (IsDynamic(body) && body.isActive()) return true;
    }
    return false;
}

bool DynamicsWorld::AnyKinematicContactWakes() const {
    for (int i = 0; i < m_dispatcher1->getNumManifolds(); ++i) {
        const btPersistentManifold& m = *m_dispatcher1->getManifoldByIndexInternal(i);
        // Either side of a manifold may be the kinematic one, so both orders are tried.
        if (WakesOther(*m.getBody0(), *m.getBody1()) || WakesOther(*m.getBody1(), *m.getBody0())) return true;
    }
    return false;
}

}  // namespace platform::internal
