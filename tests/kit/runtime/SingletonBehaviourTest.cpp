/*
 * Checks a base class that gives a component type one shared instance, read through a static
 * method. The first component is adopted and awoken once, a later one is destroyed with its
 * object, and a read that finds none logs an error and returns null. Each case creates its Engine
 * before any game object, and the cases that destroy an object run a frame before they look at the
 * outcome.
 */
#include <gtest/gtest.h>

#include "kit/runtime/SingletonBehaviour.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

using platform::Engine;
using platform::GameObject;
using platform::LogCapture;
using platform::LogChannel;

namespace Game::Scripts::Controllers {
struct TestController : ZephyrUtils::SingletonBehaviour<TestController> {
    int awakeCount = 0;
    void OnAwake() override { ++awakeCount; }
};
}  // namespace Game::Scripts::Controllers

using Game::Scripts::Controllers::TestController;

namespace {
// The error text spells the type with dots in place of the double colons, so the namespace above
// is part of what is checked.
const char* kMissing =
    "An instance of Game.Scripts.Controllers.TestController is needed in the scene, but there is none.";
}

TEST(SingletonBehaviour, FirstInstanceIsAdoptedAndAwakesOnce) {
    Engine engine;
    LogCapture logs;
    auto& first = GameObject::Create("a").AddComponent<TestController>();
    EXPECT_EQ(TestController::Instance(), &first);
    EXPECT_EQ(TestController::Instance(), &first);
    EXPECT_EQ(first.awakeCount, 1);
    EXPECT_TRUE(logs.Lines().empty());
}

TEST(SingletonBehaviour, DuplicateDestroysItsWholeObject) {
    Engine engine;
    auto& first = GameObject::Create("a").AddComponent<TestController>();
    auto& secondObject = GameObject::Create("b");
    // The Ref turns false once its object is gone, so the destruction can be seen without touching
    // a dangling reference.
    platform::Ref<GameObject> second(secondObject);
    auto& duplicate = secondObject.AddComponent<TestController>();
    engine.RunFrame(0.01f);
    EXPECT_FALSE(second);
    EXPECT_EQ(TestController::Instance(), &first);
    EXPECT_EQ(first.awakeCount, 1);
    (void)duplicate;
}

TEST(SingletonBehaviour, ReadingWithNoneInTheSceneLogsTheError) {
    Engine engine;
    LogCapture logs;
    EXPECT_EQ(TestController::Instance(), nullptr);
    ASSERT_EQ(logs.Lines().size(), 1u);
    EXPECT_EQ(logs.Lines()[0].channel, LogChannel::Error);
    EXPECT_EQ(logs.Lines()[0].text, kMissing);
}

TEST(SingletonBehaviour, InactiveInstanceIsAdoptedAtItsCreationAndReadBeforeThatFindsNone) {
    Engine engine;
    LogCapture logs;
    auto& object = GameObject::Create("late");
    object.SetActive(false);
    auto& late = object.AddComponent<TestController>();
    EXPECT_EQ(TestController::Instance(), nullptr);  // inactive objects are not searched
    EXPECT_EQ(logs.Count(kMissing), 1u);
    // Activation runs the awake step that was held back, and the component is adopted with it.
    object.SetActive(true);
    EXPECT_EQ(late.awakeCount, 1);
    EXPECT_EQ(TestController::Instance(), &late);
}

TEST(SingletonBehaviour, DestroyedInstanceIsReplacedByTheNextSearch) {
    Engine engine;
    auto& first = GameObject::Create("a").AddComponent<TestController>();
    EXPECT_EQ(TestController::Instance(), &first);
    GameObject::Destroy(&first.gameObject());
    engine.RunFrame(0.01f);
    // The destroyed instance must no longer count, or this component would be taken for a
    // duplicate.
    auto& next = GameObject::Create("b").AddComponent<TestController>();
    EXPECT_EQ(TestController::Instance(), &next);
    EXPECT_EQ(next.awakeCount, 1);
}

TEST(SingletonBehaviour, WrittenInstanceIsReturnedAsIs) {
    Engine engine;
    auto& a = GameObject::Create("a").AddComponent<TestController>();
    auto& bObject = GameObject::Create("b");
    bObject.SetActive(false);
    auto& b = bObject.AddComponent<TestController>();
    TestController::SetInstance(&b);
    // A written instance bypasses both the search and the hook: b is inactive and not awoken, yet
    // it is returned.
    EXPECT_EQ(TestController::Instance(), &b);
    EXPECT_EQ(a.awakeCount, 1);
    EXPECT_EQ(b.awakeCount, 0);
}
