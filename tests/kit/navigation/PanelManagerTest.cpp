/*
 * Checks the exact order in which PanelManager raises events, runs callbacks and writes log lines
 * while panels open, close and replace one another. Manager events, view events, parameter
 * callbacks and captured log text all go into one shared trace, so a single comparison covers
 * their relative order. Tests usually clear the trace just before the step they examine. Panels
 * report opened when a test calls OnOpened, and a change from one panel to another needs engine
 * frames, because the new panel opens some time after the old one has closed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/navigation/CommonContentTypes.h"
#include "kit/navigation/Nav.h"
#include "kit/navigation/PanelManager.h"
#include "kit/navigation/PanelView.h"
#include "kit/runtime/InvalidCastError.h"
#include "kit/runtime/ZepLog.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

using namespace ZephyrNavigation;
using platform::Engine;
using platform::GameObject;
using platform::LogChannel;

namespace {

using Trace = std::vector<std::string>;

// A panel that records what happens to it; the test decides when it reports opened.
struct TracingPanel : PanelView {
    // Points at the fixture's trace and does not own it. Attach must set it before the view raises
    // an event, since the handlers use it without a check.
    Trace* trace = nullptr;
    platform::ScopedConnection opening, opened, closed;

    void Attach(Trace* t) {
        trace = t;
        opening = Opening.Subscribe([this] {
            // Notes whether the object is active at this moment; the expected traces show it is
            // activated before the view raises Opening.
            trace->push_back(ContentType + " view Opening" + (gameObject().ActiveSelf() ? " (active)" : " (inactive)"));
        });
        opened = Opened.Subscribe([this] { trace->push_back(ContentType + " view Opened"); });
        closed =
            Closed.Subscribe([this](bool ok) { trace->push_back(ContentType + " view Closed " + (ok ? "1" : "0")); });
    }
    // The line is written once the base class has finished. In the expected traces it comes before
    // "view Closed", which shows that Closed is raised after this method returns and not from
    // within it.
    void Close() override {
        PanelView::Close();
        trace->push_back(ContentType + " view hidden");
    }
    // Sets the result that the view's Closed event and the CloseCallback both pass on. A panel
    // closed without this call reports 0.
    void SetSuccess(bool ok) { IsSuccess = ok; }
};
// A class of its own, because lookups by class need A and B to differ in type.
struct OtherPanel : TracingPanel {};
// Content that is not a PanelView, for the lookups and opens that must reject it.
struct NotAPanel : ContentBase {};

// Passes its own type to the base template, so that a copy made through the base keeps the
// concrete class and its reward field.
struct GameOverParams : PanelParamsOf<GameOverParams> {
    explicit GameOverParams(std::string type) : PanelParamsOf(std::move(type)) {}
    int reward = 0;
};

struct PanelManagerTest : ::testing::Test {
    // The log sink goes in before the manager exists, so its log lines are traced from the start.
    // Both panels are defined before the first frame, because definitions added after it do not
    // reach the lookup by class.
    PanelManagerTest() {
        ZephyrLog::ZepLog::IsDebugModeOn = true;
        previousSink = platform::Log::SetSink([this](LogChannel channel, std::string_view text) {
            trace.push_back(std::string(channel == LogChannel::Error ? "error: " : "log: ") + std::string(text));
        });
        manager = &GameObject::Create("Navigation").AddComponent<PanelManager>();
        a = AddPanel<TracingPanel>("A");
        b = AddPanel<OtherPanel>("B");
        manager->Opening.Subscribe([this](const std::string& t) { trace.push_back("manager Opening " + t); });
        manager->ActiveViewChanged.Subscribe(
            [this](const std::string& t) { trace.push_back("manager ActiveViewChanged " + t); });
        manager->Opened.Subscribe([this](const std::string& t) { trace.push_back("manager Opened " + t); });
        manager->Closing.Subscribe([this](const std::string& t) { trace.push_back("manager Closing " + t); });
        manager->Closed.Subscribe([this](const std::string& t) {
            // Records the manager's state as seen from inside Closed. "(idle) prev A" means the
            // active slot is already empty and A is already the previous panel, so a subscriber
            // could open another panel from here.
            trace.push_back("manager Closed " + t + (manager->ActiveView() ? " (busy)" : " (idle)") +
                            (manager->PreviousPanelView() ? " prev " + manager->PreviousPanelView()->ContentType : ""));
        });
        engine.RunFrame(0.01f);  // OnBegin builds the type table
    }
    ~PanelManagerTest() override {
        // The sink captures this fixture, and the trace is destroyed before the engine because it
        // is declared after it. The old sink must be back by then, or a line logged during engine
        // shutdown would write to a dead trace.
        platform::Log::SetSink(previousSink);
        ZephyrLog::ZepLog::IsDebugModeOn = false;
    }

    // Creates a hidden panel and registers it. The object is deactivated before the view is added,
    // so the panel starts out not shown.
    template <typename T>
    T* AddPanel(const std::string& type) {
        auto& object = GameObject::Create("Panel" + type);
        object.SetActive(false);
        auto& view = object.AddComponent<T>();
        view.ContentType = type;
        view.Attach(&trace);
        manager->AddDefinition(type, &view);
        return &view;
    }

    // The tag is copied into both callbacks, so the parameters can be kept by the manager after
    // the caller's string is gone.
    std::shared_ptr<PanelParams> Params(const std::string& type, const std::string& tag) {
        auto p = std::make_shared<PanelParams>(type);
        p->OpenCallback = [this, tag] { trace.push_back(tag + " OpenCallback"); };
        p->CloseCallback = [this, tag](bool ok) { trace.push_back(tag + " CloseCallback " + (ok ? "1" : "0")); };
        return p;
    }

    Engine engine;
    Trace trace;
    platform::Log::Sink previousSink;
    PanelManager* manager = nullptr;
    TracingPanel* a = nullptr;
    OtherPanel* b = nullptr;
};

}  // namespace

TEST_F(PanelManagerTest, OpenAndCloseNotifyInOrder) {
    ContentBase* opened = manager->Open(Params("A", "a"));
    EXPECT_EQ(opened, a);
    EXPECT_TRUE(a->gameObject().ActiveSelf());
    // Stands in for the end of an opening animation. Until this call the trace holds no Opened
    // line from either the view or the manager.
    a->OnOpened();
    EXPECT_EQ(trace,
              (Trace{"manager Opening A", "manager ActiveViewChanged A", "A view Opening (active)", "A view Opened",
                     "manager Opened A", "log: [ContentManagerBase] : Content Opened: A", "a OpenCallback"}));
    trace.clear();
    a->SetSuccess(true);
    manager->Close();
    // The manager announces Closing while the panel is still up, and the CloseCallback comes last,
    // after the slot has been freed. Both the view and the callback carry the success value set
    // above.
    EXPECT_EQ(trace, (Trace{"manager Closing A", "A view hidden", "A view Closed 1", "manager Closed A (idle) prev A",
                            "a CloseCallback 1"}));
    EXPECT_FALSE(a->gameObject().ActiveSelf());
    EXPECT_EQ(manager->ActiveView(), nullptr);
    EXPECT_EQ(manager->ActiveParams(), nullptr);
}

TEST_F(PanelManagerTest, ChangePanelOpensTheNewOneOneFixedStepOfRealTimeAfterTheOldClosed) {
    platform::Time::SetTimeScale(0.0f);  // real time, so a frozen game clock does not hold it
    manager->ChangePanel("A");           // nothing active: opens inside the call
    EXPECT_EQ(manager->ActiveView(), a);
    trace.clear();
    manager->ChangePanel(Params("B", "b"));
    // The old panel is completely closed inside the call, and nothing about B has happened yet.
    EXPECT_EQ(trace,
              (Trace{"manager Closing A", "A view hidden", "A view Closed 0", "manager Closed A (idle) prev A"}));
    trace.clear();
    for (int i = 0; i < 3; ++i) engine.RunFrame(0.005f);  // 15 ms: less than the 20 ms step
    EXPECT_TRUE(trace.empty()) << ::testing::PrintToString(trace);
    EXPECT_EQ(manager->ActiveView(), nullptr);
    // The fourth frame brings the total to 20 ms. The fifth leaves room for rounding, or for an
    // open that happens one frame after the step has passed.
    engine.RunFrame(0.005f);
    engine.RunFrame(0.005f);
    EXPECT_EQ(manager->ActiveView(), b);
    EXPECT_EQ(trace.front(), "manager Opening B");
    EXPECT_TRUE(b->gameObject().ActiveSelf());
}

TEST_F(PanelManagerTest, ChangePanelToTheShownPanelDoesNothing) {
    manager->Open("A");
    trace.clear();
    manager->ChangePanel("A");
    // 100 ms is well past the 20 ms delay, so a deferred reopening of A would have shown up in the
    // trace.
    engine.RunFor(0.1f, 0.01f);
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(manager->ActiveView(), a);
}

TEST_F(PanelManagerTest, DeferredOpenFailsWhenAnotherPanelTookTheSlot) {
    manager->Open("A");
    manager->ChangePanel("B");
    // Succeeds because ChangePanel has already closed A and emptied the slot, even though B is
    // still waiting to open.
    manager->Open("A");  // inside the interval between Closed and the deferred open
    trace.clear();
    engine.RunFor(0.05f, 0.01f);
    // When B's turn comes the slot is taken, so its open is refused with the same error as a
    // direct one, and A stays.
    EXPECT_EQ(trace, (Trace{"error: [PanelManager] : A is ALREADY opened. Close it or use ChangePanel"}));
    EXPECT_EQ(manager->ActiveView(), a);
    EXPECT_FALSE(b->gameObject().ActiveSelf());
}

TEST_F(PanelManagerTest, OpenWhileAPanelIsActiveIsRefused) {
    manager->Open("A");
    trace.clear();
    EXPECT_EQ(manager->Open("B"), nullptr);
    // The error is the whole trace: a refused open raises no event and leaves the shown panel
    // untouched.
    EXPECT_EQ(trace, (Trace{"error: [PanelManager] : A is ALREADY opened. Close it or use ChangePanel"}));
    EXPECT_EQ(manager->ActiveView(), a);
    EXPECT_TRUE(manager->CompareActiveContentType("A"));
}

TEST_F(PanelManagerTest, MisuseGivesErrorLinesAndNoEvents) {
    struct Case {
        std::shared_ptr<PanelParams> params;
        std::string error;
    };
    // Null parameters and an undefined type each return null with exactly one error line.
    for (auto& c : {Case{nullptr, "error: [ContentManagerBase] : Content Params could NOT be found!"},
                    Case{std::make_shared<PanelParams>("Missing"),
                         "error: [ContentManagerBase] : Content Definition could NOT be found!"}}) {
        trace.clear();
        EXPECT_EQ(manager->Open(c.params), nullptr);
        EXPECT_EQ(trace, (Trace{c.error}));
    }
    trace.clear();
    // Closing with nothing active is allowed and stays silent, unlike the two failed opens above.
    manager->Close();
    EXPECT_TRUE(trace.empty());
    EXPECT_FALSE(manager->CompareActiveContentType("A"));
    EXPECT_THROW(
        {
            try {
                // Unlike Open, this lookup throws for an unknown type. The inner catch checks the
                // message and rethrows, so that the outer macro still sees the exception.
                manager->GetPanelView("Missing");
            } catch (const std::invalid_argument& e) {
                EXPECT_STREQ(e.what(), "Content type Missing is not defined as a panel!");
                throw;
            }
        },
        std::invalid_argument);
    EXPECT_EQ(manager->GetPanelView("B"), b);
}

TEST_F(PanelManagerTest, LateOpenedReportAfterCloseFindsNoActiveView) {
    manager->Open("A");
    manager->Close();
    trace.clear();
    a->OnOpened();
    // The view raises its own Opened as usual, but the manager finds its slot empty and writes an
    // error in place of its Opened event and log line.
    EXPECT_EQ(trace, (Trace{"A view Opened", "error: [ContentManagerBase] : ActiveView is NULL!"}));
}

TEST_F(PanelManagerTest, CloseAndDoWithoutActiveViewRunsAtOnce) {
    int runs = 0;
    manager->CloseAndDo([&] { ++runs; });
    EXPECT_EQ(runs, 1);
    manager->Open("A");
    manager->CloseAndDo([&] { ++runs; });
    // With a panel active the action is deferred, so the count stays at 1 until frames have run.
    EXPECT_EQ(runs, 1);
    engine.RunFor(0.05f, 0.01f);
    EXPECT_EQ(runs, 2);
}

TEST_F(PanelManagerTest, GetParametersIsAShallowCopyOfTheConcreteParameters) {
    auto params = std::make_shared<GameOverParams>("A");
    params->reward = 150;
    manager->Open(params);
    // The cast succeeds only if the copy kept its concrete class; a copy sliced to the base
    // parameters would give null.
    auto copy = std::dynamic_pointer_cast<GameOverParams>(a->GetParameters());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, params);
    EXPECT_EQ(copy->reward, 150);
    copy->reward = 1;
    // Writing 1 to the first copy does not reach the stored parameters, so a fresh copy still
    // holds 150.
    EXPECT_EQ(std::dynamic_pointer_cast<GameOverParams>(a->GetParameters())->reward, 150);
}

TEST_F(PanelManagerTest, DefinitionsAndTheirLookups) {
    trace.clear();
    // A type can be defined once per variation. The second view is dropped with an error, and A
    // still leads to the first.
    manager->AddDefinition("A", b);
    EXPECT_EQ(trace, (Trace{"error: [ContentManagerBase] : A alreadys EXISTS in definitions!"}));
    EXPECT_EQ(manager->GetPanelView("A"), a);
    trace.clear();
    // The same type name is accepted under another variation, which is created on first use.
    // Lookups by class still give the earlier views.
    manager->AddDefinition("A", b, "Dark");
    EXPECT_EQ(trace, (Trace{"log: [ContentManagerBase] : Variation Dark does not exist. Adding new."}));
    EXPECT_EQ(manager->GetDefinition<TracingPanel>(), a);
    EXPECT_EQ(manager->GetDefinition<OtherPanel>(), b);

    auto& odd = GameObject::Create("odd").AddComponent<NotAPanel>();
    manager->AddDefinition("Odd", &odd);
    // The definition exists, so there is no exception, but the view is not a panel and the result
    // is null. Open is stricter and throws on the same entry.
    EXPECT_EQ(manager->GetPanelView("Odd"), nullptr);
    EXPECT_EQ(manager->GetDefinition<NotAPanel>(), nullptr);  // added after OnBegin
    EXPECT_THROW(manager->Open("Odd"), ZephyrUtils::InvalidCastError);

    trace.clear();
    manager->Variations.Remove("Default");
    // The fallback for a missing variation is "Default" itself. With that one removed the fallback
    // has nothing to return, so the error line is followed by an exception.
    EXPECT_THROW(manager->Definitions(), std::out_of_range);
    EXPECT_EQ(
        trace,
        (Trace{"error: [ContentManagerBase] : Variation Default definitions does not exist. Fallback to Default."}));
}

TEST_F(PanelManagerTest, TwoViewsOfOneClassStopTheTypeTable) {
    auto& second = GameObject::Create("Nav2").AddComponent<PanelManager>();
    auto& x = GameObject::Create("x").AddComponent<OtherPanel>();
    auto& y = GameObject::Create("y").AddComponent<OtherPanel>();
    auto& z = GameObject::Create("z").AddComponent<TracingPanel>();
    second.AddDefinition("X", &x);
    second.AddDefinition("Y", &y);
    second.AddDefinition("Z", &z);
    trace.clear();
    // The second manager builds its type table in this frame. X is entered, Y has the same class
    // and ends the build with an error, and Z is never reached.
    engine.RunFrame(0.01f);
    ASSERT_EQ(trace.size(), 1u);
    // Searching backwards from position 0 tests for a prefix, so whatever follows the message is
    // ignored.
    EXPECT_EQ(trace[0].rfind("error: An item with the same key has already been added.", 0), 0u) << trace[0];
    EXPECT_EQ(second.GetDefinition<OtherPanel>(), &x);
    EXPECT_EQ(second.GetDefinition<TracingPanel>(), nullptr);
}

TEST_F(PanelManagerTest, DebugLinesStayBelowTheManagersThreshold) {
    manager->ChangePanel("A");
    manager->ChangePanel("B");
    engine.RunFor(0.05f, 0.01f);
    // The fixture switches debug mode on, and even so no line marked as debug may reach the sink
    // during a change of panels.
    for (auto& line : trace) EXPECT_EQ(line.find("[DEBUG]"), std::string::npos) << line;
}

TEST(Nav, FindsTheManagerAgainAfterItWasDestroyed) {
    Engine engine;
    EXPECT_EQ(Nav::Panel(), nullptr);
    auto& first = GameObject::Create("Navigation").AddComponent<PanelManager>();
    EXPECT_EQ(Nav::Panel(), &first);
    GameObject::Destroy(&first.gameObject());
    // The frame lets the destruction take effect before a second manager is created. The lookup
    // must then return the new manager rather than the one it found earlier.
    engine.RunFrame(0.01f);
    auto& second = GameObject::Create("Navigation").AddComponent<PanelManager>();
    EXPECT_EQ(Nav::Panel(), &second);
    EXPECT_STREQ(CommonContentTypes::MainMenuPanel, "MainMenuPanel");
}
