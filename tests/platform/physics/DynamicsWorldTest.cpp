#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/physics/internal/DynamicsWorld.h"

namespace platform::testing {

namespace {

// The same to the bit in the twelve numbers of a transform; a btVector3's fourth lane is padding
// that Bullet leaves unset.
bool SameBits(const btTransform& a, const btTransform& b) {
    using Bits = std::conditional_t<sizeof(btScalar) == 4, uint32_t, uint64_t>;
    auto same = [](const btVector3& u, const btVector3& v) {
        for (int i = 0; i < 3; ++i)
            if (std::bit_cast<Bits>(u[i]) != std::bit_cast<Bits>(v[i])) return false;
        return true;
    };
    for (int row = 0; row < 3; ++row)
        if (!same(a.getBasis()[row], b.getBasis()[row])) return false;
    return same(a.getOrigin(), b.getOrigin());
}

// Bricks dropped on the ground fall asleep; later a kinematic pusher sweeps through a trigger and
// into them. Built on a plain Bullet world or on ours, the run must be the same to the bit.
template <class World>
struct BrickScene {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    World world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape groundShape{{20, 0.5f, 20}};
    btBoxShape brickShape{{0.5f, 0.25f, 0.25f}};
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    btCollisionObject* pusher = nullptr;

    BrickScene() {
        Add(Fixed(groundShape, {0, -0.5f, 0}, btCollisionObject::CF_STATIC_OBJECT));
        Add(Fixed(brickShape, {0, 1, 5},
                  btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE));
        pusher = Add(Fixed(brickShape, {0, 0.3f, 10}, btCollisionObject::CF_KINEMATIC_OBJECT));
        pusher->forceActivationState(DISABLE_DEACTIVATION);
        for (int i = 0; i < 3; ++i) {
            btVector3 inertia;
            brickShape.calculateLocalInertia(1, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &brickShape, inertia);
            info.m_startWorldTransform.setIdentity();
            info.m_startWorldTransform.setOrigin(
                {0.3f * static_cast<float>(i), 1.0f + 0.6f * static_cast<float>(i), 0});
            auto body = std::make_unique<btRigidBody>(info);
            world.addRigidBody(body.get());
            objects.push_back(std::move(body));
        }
    }

    ~BrickScene() {
        for (auto& o : objects) world.removeCollisionObject(o.get());
    }

    static std::unique_ptr<btCollisionObject> Fixed(btCollisionShape& shape, btVector3 at, int flags) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(&shape);
        o->getWorldTransform().setOrigin(at);
        o->setCollisionFlags(flags);
        return o;
    }

    btCollisionObject* Add(std::unique_ptr<btCollisionObject> o) {
        world.addCollisionObject(o.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        objects.push_back(std::move(o));
        return objects.back().get();
    }

    void Step(int i) {
        // The pusher waits, then walks through the trigger into the sleeping pile.
        if (i >= 300) {
            pusher->getWorldTransform().setOrigin(pusher->getWorldTransform().getOrigin() - btVector3(0, 0, 0.05f));
            world.updateSingleAabb(pusher);
        }
        world.stepSimulation(1.0f / 60, 0, 1.0f / 60);
    }

    int Awake() const {
        int n = 0;
        for (auto& o : objects) n += !o->isStaticOrKinematicObject() && o->isActive();
        return n;
    }
};

}  // namespace

TEST(DynamicsWorld, SkipsTheSolverWhileEveryBodySleepsWithTheSameResults) {
    BrickScene<btDiscreteDynamicsWorld> plain;
    BrickScene<internal::DynamicsWorld> ours;
    uint64_t solvedBeforePush = 0;
    btVector3 restingAt(0, 0, 0);
    bool sleptBeforePush = false;
    bool wokenByPusher = false;
    for (int i = 0; i < 540; ++i) {
        plain.Step(i);
        ours.Step(i);
        for (size_t k = 0; k < plain.objects.size(); ++k) {
            const btTransform& a = plain.objects[k]->getWorldTransform();
            const btTransform& b = ours.objects[k]->getWorldTransform();
            ASSERT_TRUE(SameBits(a, b)) << "object " << k << " at step " << i;
            ASSERT_EQ(plain.objects[k]->getActivationState(), ours.objects[k]->getActivationState()) << k << " " << i;
        }
        if (i == 299) {
            sleptBeforePush = ours.Awake() == 0;
            solvedBeforePush = ours.world.SolvedSteps();
            restingAt = ours.objects[3]->getWorldTransform().getOrigin();
        }
        if (i > 300 && ours.Awake() > 0) wokenByPusher = true;
    }
    ASSERT_TRUE(sleptBeforePush);
    EXPECT_LT(solvedBeforePush, 299u);
    EXPECT_TRUE(wokenByPusher);
    EXPECT_GT(ours.world.SolvedSteps(), solvedBeforePush);
    // Woken, the bottom brick was pushed off its resting place.
    EXPECT_GT((ours.objects[3]->getWorldTransform().getOrigin() - restingAt).length(), 0.05f);
}

namespace {

// The first step after which every brick of the pile sleeps, or -1.
int StepTheBricksSleep(BrickScene<internal::DynamicsWorld>& scene) {
    for (int i = 0; i < 300; ++i) {
        scene.Step(i);
        if (scene.Awake() == 0) return i;
    }
    return -1;
}

}  // namespace

TEST(DynamicsWorld, ThePileSleepsOnceStillForTheWorldsSleepDelay) {
    BrickScene<internal::DynamicsWorld> bullets;
    ASSERT_EQ(bullets.world.SleepDelay(), gDeactivationTime);
    const int bulletsStep = StepTheBricksSleep(bullets);
    ASSERT_GT(bulletsStep, 0);
    for (btScalar delay : {0.4f, 1.0f}) {
        BrickScene<internal::DynamicsWorld> scene;
        scene.world.SetSleepDelay(delay);
        // Everything else is as before: the pile comes to rest at the same step and then sleeps
        // the difference of the delays sooner.
        const int expected = bulletsStep - static_cast<int>(std::lround((gDeactivationTime - delay) * 60));
        EXPECT_NEAR(StepTheBricksSleep(scene), expected, 1) << delay;
    }
    BrickScene<internal::DynamicsWorld> never;
    never.world.SetSleepDelay(0);
    EXPECT_EQ(StepTheBricksSleep(never), -1);
}

}  // namespace platform::testing
