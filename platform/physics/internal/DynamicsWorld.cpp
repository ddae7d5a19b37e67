#include "platform/physics/internal/DynamicsWorld.h"

namespace platform::internal {

namespace {

bool IsDynamic(const btCollisionObject& o) { return !o.isStaticOrKinematicObject(); }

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
    if (AnyKinematicContactWakes() || getNumConstraints() > 0) {
        ++_solvedSteps;
        calculateSimulationIslands();
        getSolverInfo().m_timeStep = timeStep;
        solveConstraints(getSolverInfo());
    }
    integrateTransforms(timeStep);
    updateActions(timeStep);
    updateActivationState(timeStep);
    if (m_internalTickCallback) m_internalTickCallback(this, timeStep);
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
        if (WakesOther(*m.getBody0(), *m.getBody1()) || WakesOther(*m.getBody1(), *m.getBody0())) return true;
    }
    return false;
}

}  // namespace platform::internal
