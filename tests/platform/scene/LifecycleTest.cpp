/*
 * Checks when components get their lifecycle callbacks by having a Recorder write
 * "object:callback" into a log and comparing the whole sequence. Creation and activation happen
 * inside the call that makes an object active, the begin callback waits for the next frame, and
 * destruction waits for the end of a frame. Both the component's enabled flag and the active state
 * of all its parents decide whether it runs. The last part looks components up by class and by
 * interface, including one whose interface part lies at an offset.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

using namespace platform;

namespace {
// Records every callback with the object name, so order and counts can be asserted.
struct Recorder : Component {
    explicit Recorder(std::vector<std::string>* log) : log(log) {}
    std::vector<std::string>* log;
    int frames = 0, steps = 0;
    void Put(const char* what) { log->push_back(gameObject().Name() + ":" + what); }
    void OnCreate() override { Put("create"); }
    void OnActivated() override { Put("activated"); }
    void OnBegin() override { Put("begin"); }
    void OnFrame() override {
        // Logs just the first call so that sequences stay short, while the counter goes on for the
        // tests that compare numbers.
        if (frames++ == 0) Put("frame");
    }
    void OnPhysicsStep() override {
        if (steps++ == 0) Put("step");
    }
    void OnDeactivated() override { Put("deactivated"); }
    void OnDestroyed() override { Put("destroyed"); }
};

struct LifecycleTest : ::testing::Test {
    std::vector<std::string> log;  // outlives the engine, which destroys what is left
    Engine engine;
};
}  // namespace

TEST_F(LifecycleTest, ActiveObjectCreatesAndActivatesAtOnceThenBeginsBeforeFirstStep) {
    GameObject& go = GameObject::Create("a");
    // The first two callbacks run inside AddComponent, before it returns. Begin is left to the
    // next frame, where it must come ahead of the physics step because steps run before the frame
    // callbacks.
    go.AddComponent<Recorder>(&log);
    EXPECT_EQ(log, (std::vector<std::string>{"a:create", "a:activated"}));
    engine.RunFrame(0.02f);
    EXPECT_EQ(log, (std::vector<std::string>{"a:create", "a:activated", "a:begin", "a:step", "a:frame"}));
}

TEST_F(LifecycleTest, CreationIsDeferredForAnObjectCreatedInactive) {
    GameObject& parent = GameObject::Create("parent");
    parent.SetActive(false);
    // The child's own active flag is not touched; the inactive parent alone holds back its
    // creation.
    GameObject& child = GameObject::Create("child", &parent.transform());
    auto& r = child.AddComponent<Recorder>(&log);
    engine.RunFrame(0.1f);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(r.IsCreated());
    // Activating the parent creates and activates the child within the call, with no frame in
    // between.
    parent.SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"child:create", "child:activated"}));
}

TEST_F(LifecycleTest, ActivatedAndDeactivatedOnEveryChangeOfObjectOrComponent) {
    GameObject& go = GameObject::Create("a");
    auto& r = go.AddComponent<Recorder>(&log);
    log.clear();
    go.SetActive(false);
    go.SetActive(true);
    r.SetEnabled(false);
    // Repeating the same value is no change and must not give a second "deactivated".
    r.SetEnabled(false);
    r.SetEnabled(true);
    EXPECT_EQ(log, (std::vector<std::string>{"a:deactivated", "a:activated", "a:deactivated", "a:activated"}));
}

TEST_F(LifecycleTest, DisabledComponentIsCreatedButNotActivatedNorUpdated) {
    GameObject& go = GameObject::Create("a");
    go.SetActive(false);
    auto& r = go.AddComponent<Recorder>(&log);
    // Creation depends on the object being active, activation on the component being enabled as
    // well. So switching the object on logs "create" and nothing more.
    r.SetEnabled(false);
    go.SetActive(true);
    engine.RunFrame(0.05f);
    EXPECT_EQ(log, (std::vector<std::string>{"a:create"}));
    EXPECT_EQ(r.frames, 0);
    r.SetEnabled(true);
    engine.RunFrame(0.05f);
    EXPECT_EQ(r.frames, 1);
}

// A component created but left waiting (disabled, or its object switched off before its first
// frame) begins in the first frame after it is ready, however many quiet frames went by.
TEST_F(LifecycleTest, AWaitingComponentBeginsOnceReady) {
    struct Case {
        const char* name;
        bool disable;   // else the object is switched off
        bool reparent;  // switched off by moving it under an inactive object, and back
    };
    // Three ways to be created but not ready: the component disabled, its object switched off, or
    // its object moved under an inactive one. Each is undone by its own counterpart further down.
    for (const Case& c : {Case{"enabled", true, false}, Case{"activated", false, false}, Case{"moved", false, true}}) {
        SCOPED_TRACE(c.name);
        log.clear();
        GameObject& off = GameObject::Create("off");
        off.SetActive(false);
        GameObject& go = GameObject::Create("a");
        auto& r = go.AddComponent<Recorder>(&log);
        if (c.disable)
            r.SetEnabled(false);
        else if (c.reparent)
            go.SetParent(&off.transform());
        else
            go.SetActive(false);
        // Several frames pass so that a component which is looked at once and then forgotten would
        // be caught.
        for (int i = 0; i < 5; ++i) engine.RunFrame(0.02f);
        EXPECT_EQ(std::count(log.begin(), log.end(), "a:begin"), 0);
        if (c.disable)
            r.SetEnabled(true);
        else if (c.reparent)
            go.SetParent(nullptr);
        else
            go.SetActive(true);
        engine.RunFrame(0.02f);
        // Stops the test here if begin is missing or doubled, since the comparison of positions
        // below needs exactly one.
        ASSERT_EQ(std::count(log.begin(), log.end(), "a:begin"), 1);
        EXPECT_LT(std::find(log.begin(), log.end(), "a:begin"), std::find(log.begin(), log.end(), "a:frame"));
        GameObject::Destroy(&go);
        GameObject::Destroy(&off);
        // Both objects go at the end of this frame, so the next case starts without leftovers;
        // what they log on the way out is cleared at its start.
        engine.RunFrame(0.02f);
    }
}

TEST_F(LifecycleTest, FrameAndStepCallbacksOnlyWhileEnabledAndActiveInHierarchy) {
    GameObject& parent = GameObject::Create("p");
    GameObject& child = GameObject::Create("c", &parent.transform());
    auto& r = child.AddComponent<Recorder>(&log);
    engine.RunFrame(0.02f);
    EXPECT_EQ(r.frames, 1);
    EXPECT_EQ(r.steps, 1);
    parent.SetActive(false);
    // The component is still enabled, so the inactive parent alone must hold back both callbacks.
    engine.RunFrame(0.02f);
    EXPECT_EQ(r.frames, 1);
    EXPECT_EQ(r.steps, 1);
    parent.SetActive(true);
    r.SetEnabled(false);
    engine.RunFrame(0.02f);
    EXPECT_EQ(r.frames, 1);
    r.SetEnabled(true);
    engine.RunFrame(0.02f);
    // Callbacks missed while inactive or disabled are not made up: four frames have run, yet both
    // counters stand at 2.
    EXPECT_EQ(r.frames, 2);
    EXPECT_EQ(r.steps, 2);
}

TEST_F(LifecycleTest, DestroyHappensAtTheEndOfTheFrameAndHandlesReadNone) {
    GameObject& go = GameObject::Create("a");
    GameObject& child = GameObject::Create("kid", &go.transform());
    auto& r = child.AddComponent<Recorder>(&log);
    // References to the objects must not be used once they are destroyed; these handles can still
    // be asked and then read as empty.
    Ref<GameObject> handle(&go);
    Ref<Recorder> comp(&r);
    log.clear();
    GameObject::Destroy(&go);
    EXPECT_TRUE(handle);  // still there until the frame ends
    engine.RunFrame(0.02f);
    EXPECT_FALSE(handle);
    EXPECT_FALSE(comp);
    // The child of a doomed object still lives through the whole frame, with its begin, step and
    // frame callbacks, and is taken down with its parent afterwards.
    EXPECT_EQ(log,
              (std::vector<std::string>{"kid:begin", "kid:step", "kid:frame", "kid:deactivated", "kid:destroyed"}));
    EXPECT_EQ(engine.scene().RootCount(), 0u);
}

TEST_F(LifecycleTest, DelayedDestroyWaitsForGameTime) {
    GameObject& go = GameObject::Create("a");
    Ref<GameObject> handle(&go);
    GameObject::Destroy(&go, 1.0f);
    Time::SetTimeScale(0.5f);
    // At scale 0.5 these 1.9 s are 0.95 s of game time, short of the delay of 1 s. The next 0.2 s
    // bring it to 1.05 s and the object goes.
    engine.RunFor(1.9f, 0.1f);  // 0.95 s of game time
    EXPECT_TRUE(handle);
    engine.RunFor(0.2f, 0.1f);
    EXPECT_FALSE(handle);
}

TEST_F(LifecycleTest, OnDestroyedOnlyForComponentsThatWereCreated) {
    GameObject& go = GameObject::Create("a");
    go.SetActive(false);
    // Added to an inactive object, the component never gets its create callback, so there is
    // nothing for a destroyed callback to match.
    go.AddComponent<Recorder>(&log);
    GameObject::Destroy(&go);
    engine.RunFrame(0.02f);
    EXPECT_TRUE(log.empty());
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesItsObject) {
    GameObject& go = GameObject::Create("a");
    auto& r = go.AddComponent<Recorder>(&log);
    Ref<Recorder> comp(&r);
    // Takes the component, not the object: after the frame go may still be used and no longer
    // finds a Recorder.
    GameObject::Destroy(&r);
    engine.RunFrame(0.02f);
    EXPECT_FALSE(comp);
    EXPECT_EQ(go.GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(log.back(), "a:destroyed");
}

TEST_F(LifecycleTest, ComponentAddedDuringAFrameBeginsBeforeItsFirstFrame) {
    struct Spawner : Component {
        std::vector<std::string>* log;
        bool done = false;
        explicit Spawner(std::vector<std::string>* l) : log(l) {}
        void OnFrame() override {
            // Without this guard each frame would create another object and the expected log would
            // not hold.
            if (!done) {
                done = true;
                GameObject::Create("late").AddComponent<Recorder>(log);
            }
        }
    };
    GameObject::Create("s").AddComponent<Spawner>(&log);
    engine.RunFrame(0.01f);
    EXPECT_EQ(log, (std::vector<std::string>{"late:create", "late:activated"}));
    // The new component waited a frame to begin, although it was created during the frame
    // callbacks. Two frames of 0.01 s add up to one 0.02 s step, which is why "late:step" appears
    // in this one.
    engine.RunFrame(0.01f);
    EXPECT_EQ(log,
              (std::vector<std::string>{"late:create", "late:activated", "late:begin", "late:step", "late:frame"}));
}

TEST_F(LifecycleTest, FindFirstReturnsTheFirstActiveInHierarchyOrder) {
    GameObject& a = GameObject::Create("a");
    GameObject& b = GameObject::Create("b");
    auto& ra = a.AddComponent<Recorder>(&log);
    auto& rb = b.AddComponent<Recorder>(&log);
    EXPECT_EQ(engine.scene().FindFirst<Recorder>(), &ra);
    // An inactive object is passed over even though it comes first.
    a.SetActive(false);
    EXPECT_EQ(engine.scene().FindFirst<Recorder>(), &rb);
}

TEST_F(LifecycleTest, SceneLoadKeepsOnlySurvivingRoots) {
    GameObject& keep = GameObject::Create("keep");
    keep.SetSurvivesSceneLoad(true);
    GameObject& drop = GameObject::Create("drop");
    drop.AddComponent<Recorder>(&log);
    Ref<GameObject> k(&keep), d(&drop);
    // Works at once: the dropped object is gone and its callback logged without another frame.
    engine.scene().UnloadForNewLoad();
    EXPECT_TRUE(k);
    EXPECT_FALSE(d);
    EXPECT_EQ(log.back(), "drop:destroyed");
}

TEST_F(LifecycleTest, ReparentingUnderAnInactiveParentDeactivates) {
    GameObject& off = GameObject::Create("off");
    off.SetActive(false);
    GameObject& go = GameObject::Create("a");
    go.AddComponent<Recorder>(&log);
    log.clear();
    // Moving under an inactive parent counts as a deactivation although go's own flag stays on.
    // The object also stops being a root, so one of the two roots is left.
    go.SetParent(&off.transform());
    EXPECT_FALSE(go.ActiveInHierarchy());
    EXPECT_EQ(log, (std::vector<std::string>{"a:deactivated"}));
    EXPECT_EQ(engine.scene().RootCount(), 1u);
}

namespace {
// Has no tie to Component, so finding it means asking the actual object whether it also has this
// part.
struct Pokeable {
    virtual ~Pokeable() = default;
    virtual int Poke() = 0;
};
// Its virtual table and data push the next base class further into the object.
struct Padding {
    virtual ~Padding() = default;
    double pad[3] = {};
};
// An interface behind another base, so the interface's part is not at the object's start.
class Poker : public platform::Component, public Padding, public Pokeable {
public:
    int Poke() override { return 7; }
};
class Plain : public platform::Component {};
}  // namespace

TEST(GameObjectLookup, LookupsByClassAndInterfaceFindTheRightPartEveryTime) {
    platform::Engine engine;
    auto& go = platform::GameObject::Create("go");
    Plain& plain = go.AddComponent<Plain>();
    Poker& poker = go.AddComponent<Poker>();
    for (int round = 0; round < 2; ++round) {  // the second round answers from what the first learnt
        // static_cast shifts the pointer to the interface's part. A lookup that returned the
        // component's own address would fail here, and the call to Poke below would go through the
        // wrong table.
        EXPECT_EQ(go.GetComponent<Pokeable>(), static_cast<Pokeable*>(&poker));
        EXPECT_EQ(go.GetComponent<Pokeable>()->Poke(), 7);
        EXPECT_EQ(go.GetComponent<Padding>(), static_cast<Padding*>(&poker));
        // Both components match their common base, and the one added first wins.
        EXPECT_EQ(go.GetComponent<platform::Component>(), &plain);
        EXPECT_EQ(go.GetComponent<Poker>(), &poker);
        EXPECT_EQ(go.GetComponents<platform::Component>().size(), 2u);
        EXPECT_EQ(platform::ComponentCast<Poker>(&plain), nullptr);
    }
    platform::GameObject::Destroy(&poker);
    engine.RunFrame(1 / 60.f);
    // The earlier lookups succeeded, so a remembered result must not outlive the component it
    // pointed to.
    EXPECT_EQ(go.GetComponent<Pokeable>(), nullptr);
}
