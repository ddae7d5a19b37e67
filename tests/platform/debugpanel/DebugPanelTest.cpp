/*
 * Drives the debug panel through injected input and inspects its draw list, its widget rectangles
 * and, in the last test, rendered pixels. Options come from a container put in
 * DebugOptionsRegistry, and the panel turns them into widgets when a frame is drawn. Each
 * simulated frame runs the engine first, so pending input is processed before AppendDrawList
 * builds the panel. Widget rectangles can be asked for only after the panel has been drawn open,
 * which is why tests run a frame between opening it and clicking.
 */
#include <gmock/gmock.h>

#include "platform/debugpanel/DebugOptionsRegistry.h"
#include "platform/debugpanel/DebugPanel.h"
#include "platform/input/Input.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/scene/Engine.h"
#include "platform/screen/Screen.h"
#include "platform/ui/EventSystem.h"

namespace platform {
namespace {

using ::testing::ElementsAre;

// A container whose members mirror what a game declares: a value, a text, actions.
class SampleOptions : public DebugOptionsContainer {
public:
    int32_t value = 7;
    int pressed = 0;
    std::vector<DebugOption> Options() const override {
        // Options is const, yet its callbacks change the members, hence the cast. They hold a raw
        // pointer, so the container must outlive the options it hands out.
        auto* self = const_cast<SampleOptions*>(this);
        // Late (9) is declared before Early (2) so that sorting by position gives a different
        // order from declaration. The entries in Main give no position and keep their declared
        // order. Fixed passes a null setter, which is what makes it read-only.
        return {
            DebugOption::Integer(
                "Value", "Main", "Value", [self] { return self->value; }, [self](int32_t v) { self->value = v; }),
            DebugOption::Action(
                "Late", "Tools", "Late", [self] { ++self->pressed; }, 9),
            DebugOption::Text("Info", "Main", "Info", [] { return std::string("line one\nline two"); }),
            DebugOption::Action(
                "Early", "Tools", "Early", [self] { self->pressed += 10; }, 2),
            DebugOption::Integer(
                "Fixed", "Main", "Fixed", [] { return 3; }, nullptr),
        };
    }
};

std::vector<std::string> Names(const DebugOptionsRegistry::Section& section) {
    std::vector<std::string> names;
    names.reserve(section.Options.size());
    for (auto& o : section.Options) names.push_back(o.Name);
    return names;
}

class DebugPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed size lets a test work out where the window's close button lies.
        Screen::SetSize(540, 960);
        DebugOptionsRegistry::AddContainer(options);
    }

    // One engine frame, then the panel's frame as the renderer's UI provider would run it.
    void Frame() {
        engine.RunFrame(1 / 60.f);
        // AppendDrawList adds to what is there, so without clearing, a closed panel would still
        // seem to draw the previous frame's shapes.
        list.Clear();
        panel.AppendDrawList(list);
    }
    // Move, down and up each get a frame of their own, so the panel sees the pointer arrive over
    // the widget before the press, and the press before the release.
    void Press(Vector2 at) {
        Input::Inject(PointerSample{PointerPhase::Move, at, 0});
        Frame();
        Input::Inject(PointerSample{PointerPhase::Down, at, 0});
        Frame();
        Input::Inject(PointerSample{PointerPhase::Up, at, 0});
        Frame();
    }
    // Aims at the centre of the rectangle the widget was last drawn in. A failed assertion leaves
    // only this helper, not the calling test, which goes on without the press.
    void Click(const std::string& widget) {
        auto rect = panel.WidgetRect(widget);
        ASSERT_TRUE(rect) << widget << " was not drawn";
        Press(rect->center());
    }

    // Members are built in this order and destroyed in reverse, so the engine exists before the
    // panel and outlives it.
    Engine engine;
    std::shared_ptr<SampleOptions> options = std::make_shared<SampleOptions>();
    DebugPanel panel;
    UiDrawList list;
};

TEST_F(DebugPanelTest, SectionsFollowFirstAppearanceAndSortPositionsThenDeclarationOrder) {
    auto sections = DebugOptionsRegistry::Sections();
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0].Category, "Main");
    EXPECT_THAT(Names(sections[0]), ElementsAre("Value", "Info", "Fixed"));
    EXPECT_EQ(sections[1].Category, "Tools");
    EXPECT_THAT(Names(sections[1]), ElementsAre("Early", "Late"));
    EXPECT_TRUE(sections[0].Options[2].IsReadOnly());
    EXPECT_FALSE(sections[0].Options[0].IsReadOnly());

    // SetUp has already added this container, so this is the second registration of the same
    // pointer.
    DebugOptionsRegistry::AddContainer(options);
    EXPECT_EQ(DebugOptionsRegistry::Containers().size(), 1u) << "a container is registered once";
}

TEST_F(DebugPanelTest, F1AndAThreeFingerTapOpenAndCloseThePanel) {
    std::vector<bool> changes;
    panel.VisibilityChanged.Subscribe([&](bool open) { changes.push_back(open); });
    Frame();
    EXPECT_FALSE(panel.IsOpen());
    EXPECT_TRUE(list.indices.empty()) << "a closed panel draws nothing";

    Input::Inject(KeySample{KeyCode::F1, true});
    Frame();
    EXPECT_TRUE(panel.IsOpen());
    EXPECT_FALSE(EventSystem::enabled()) << "the game's UI gets no pointer input under the panel";
    EXPECT_FALSE(list.indices.empty());
    EXPECT_EQ(list.commands.front().texture, panel.FontTexture());

    // The key must be released first: a second down for a key still held would count as
    // auto-repeat and not toggle the panel.
    Input::Inject(KeySample{KeyCode::F1, false});
    Input::Inject(KeySample{KeyCode::F1, true});
    Frame();
    EXPECT_FALSE(panel.IsOpen());
    EXPECT_TRUE(EventSystem::enabled());

    // All three fingers, at x 100, 150 and 200, go down before any lifts, and the whole tap fits
    // in one frame.
    for (int id = 0; id < 3; ++id) Input::Inject(PointerSample{PointerPhase::Down, {100.0f + 50 * id, 100}, id});
    for (int id = 0; id < 3; ++id) Input::Inject(PointerSample{PointerPhase::Up, {100.0f + 50 * id, 100}, id});
    Frame();
    EXPECT_TRUE(panel.IsOpen());
    EXPECT_THAT(changes, ElementsAre(true, false, true));
}

TEST_F(DebugPanelTest, StepButtonsEditIntegersAndActionButtonsRunTheirAction) {
    panel.Open();
    Frame();
    ASSERT_TRUE(panel.WidgetRect("Value.+"));
    EXPECT_FALSE(panel.WidgetRect("Fixed.+")) << "a read-only integer has no step buttons";
    // Widgets lie inside the screen, in bottom-left coordinates, in listing order downwards.
    EXPECT_GT(panel.WidgetRect("Value")->y, panel.WidgetRect("Info")->y);
    EXPECT_GT(panel.WidgetRect("Early")->y, panel.WidgetRect("Late")->y);

    Click("Value.+");
    EXPECT_EQ(options->value, 8);
    Click("Value.-100");
    // The steps build on each other: 7 + 1 is 8, then 8 - 100 is -92, so the value may go below
    // zero.
    EXPECT_EQ(options->value, -92);
    Click("Late");
    EXPECT_EQ(options->pressed, 1);

    // A press and release inside one frame is still one click.
    auto early = panel.WidgetRect("Early")->center();
    Input::Inject(PointerSample{PointerPhase::Move, early, 0});
    Frame();
    Input::Inject(PointerSample{PointerPhase::Down, early, 0});
    Input::Inject(PointerSample{PointerPhase::Up, early, 0});
    Frame();
    // The click is checked only after a second frame, which leaves the panel room to handle the
    // press in one frame and the release in the next.
    Frame();
    // Late had added 1 and Early adds 10, so 11 means each action ran exactly once.
    EXPECT_EQ(options->pressed, 11);
}

TEST_F(DebugPanelTest, TheCloseButtonOfTheWindowClosesThePanel) {
    panel.Open();
    Frame();
    // The title bar's close button sits at its right end.
    const float titleY = 960.0f - 960.0f * 0.04f - 12.0f;
    const float rightX = 540.0f * 0.04f + 540.0f * 0.92f - 18.0f;
    // For a 540 x 960 screen this is about (500.4, 909.6), counted from the bottom-left corner.
    // The 4% margin and 92% width repeat the panel's own window layout, so a change there must be
    // followed here.
    Press({rightX, titleY});
    EXPECT_FALSE(panel.IsOpen());
}

TEST(DebugPanelOffscreenTest, ThePanelIsDrawnOverTheFrame) {
    Screen::Reset();
    Engine engine;
    Window window({RenderMode::Offscreen, 270, 480});
    if (!window.HasGlContext()) GTEST_SKIP() << "no offscreen GL here: " << window.Error();
    Renderer renderer(&window);
    ASSERT_TRUE(renderer.HasDevice());
    // The registry is shared by all tests in the process, so containers left by earlier ones are
    // removed before this test adds its own.
    DebugOptionsRegistry::Clear();
    auto options = std::make_shared<SampleOptions>();
    DebugOptionsRegistry::AddContainer(options);
    DebugPanel panel;
    UiDrawList ui;
    // The provider returns a pointer to ui and captures both locals by reference, so they must
    // stay alive for as long as frames are rendered.
    renderer.SetUiProvider([&]() -> const UiDrawList* {
        ui.Clear();
        panel.AppendDrawList(ui);
        return &ui;
    });
    engine.RunFrame(1 / 60.f);
    // Taken before opening the panel, as the picture to compare against.
    auto closed = renderer.CaptureFrame();
    panel.Open();
    engine.RunFrame(1 / 60.f);
    auto open = renderer.CaptureFrame();
    ASSERT_TRUE(closed && open);
    int changed = 0;
    // Every fourth pixel in both directions is enough: a 270 x 480 frame gives 68 x 120 = 8160
    // samples, of which more than 500 must differ.
    for (int y = 0; y < open->height(); y += 4)
        for (int x = 0; x < open->width(); x += 4)
            if (!(open->GetPixel32(x, y) == closed->GetPixel32(x, y))) ++changed;
    EXPECT_GT(changed, 500) << "the panel's window covers much of the frame";
    // Text pixels: the window background is dark, glyphs are light.
    auto rect = panel.WidgetRect("Info");
    ASSERT_TRUE(rect);
    int bright = 0;
    // The widget's rectangle is used directly as pixel coordinates, which works only while screen
    // units and image pixels match in scale and in the direction of y.
    for (int y = static_cast<int>(rect->yMin()); y < static_cast<int>(rect->yMax()); ++y)
        for (int x = static_cast<int>(rect->xMin()); x < static_cast<int>(rect->xMax()); ++x)
            if (open->GetPixel32(x, y).r > 180) ++bright;
    EXPECT_GT(bright, 20);
    DebugOptionsRegistry::Clear();
}

}  // namespace
}  // namespace platform
