/*
 * Feeds hand-made SDL events to headless windows and checks what comes out: pointer and key
 * samples, back and quit signals, the Screen size and the pause, focus and quit callbacks on
 * components. Input tests collect samples through the sinks set in the fixture. Lifecycle tests
 * use a component that logs its callbacks, so order and repeats can be compared in one go. A last
 * test covers how screenshot names are turned into file names.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <vector>

#include "platform/render/Screenshots.h"
#include "platform/render/Window.h"
#include "platform/scene/Component.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/screen/Screen.h"

namespace platform {
namespace {

// Events are fed by hand to a headless window: the translation is the same in every mode.
class WindowEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<Window>(WindowOptions{RenderMode::Headless, 400, 800});
        // The sinks append to the fixture's vectors, so a test can send a series of events and
        // then check both the number of samples and their order.
        window->SetPointerSink([this](const PointerSample& p) { pointers.push_back(p); });
        window->SetKeySink([this](const KeySample& k) { keys.push_back(k); });
    }
    // SDL_Event is a union, so the coordinates have to go into the member that matches the type.
    // The button is ignored for motion events.
    void Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.x = x;
            e.button.y = y;
            e.button.button = button;
        }
        window->HandleEvent(e);
    }
    // SDL gives finger positions as fractions of the window from 0 to 1, with y running down from
    // the top.
    void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        window->HandleEvent(e);
    }
    void Key(Uint32 type, SDL_Keycode sym) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        window->HandleEvent(e);
    }
    std::unique_ptr<Window> window;
    std::vector<PointerSample> pointers;
    std::vector<KeySample> keys;
};

TEST_F(WindowEventsTest, LeftMouseIsTheFingerWithYFromTheBottom) {
    Mouse(SDL_MOUSEMOTION, 5, 5);  // hovering is not a drag
    Mouse(SDL_MOUSEBUTTONDOWN, 100, 0);
    Mouse(SDL_MOUSEMOTION, 120, 200);
    Mouse(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_RIGHT);
    Mouse(SDL_MOUSEBUTTONUP, 130, 799);
    Mouse(SDL_MOUSEMOTION, 5, 5);
    // Three of the six events are dropped: the motions before the press and after the release, and
    // the right button.
    ASSERT_EQ(pointers.size(), 3u);
    EXPECT_EQ(pointers[0].phase, PointerPhase::Down);
    // Mouse positions are taken at the pixel's centre and y is flipped: x = 100 + 0.5, y = 800 - 0
    // - 0.5 = 799.5. The bottom row, 799, becomes 0.5.
    EXPECT_EQ(pointers[0].position, Vector2(100.5f, 799.5f));
    EXPECT_EQ(pointers[1].phase, PointerPhase::Move);
    EXPECT_EQ(pointers[1].position, Vector2(120.5f, 599.5f));
    EXPECT_EQ(pointers[2].phase, PointerPhase::Up);
    EXPECT_EQ(pointers[2].position, Vector2(130.5f, 0.5f));
    for (const auto& p : pointers) EXPECT_EQ(p.pointerId, 0);
}

TEST_F(WindowEventsTest, FingersGetSmallIdsInWindowPixels) {
    Finger(SDL_FINGERDOWN, 900, 0.25f, 0.25f);
    Finger(SDL_FINGERDOWN, 901, 0.5f, 1.0f);
    Finger(SDL_FINGERMOTION, 901, 0.75f, 0.5f);
    Finger(SDL_FINGERUP, 900, 0.25f, 0.25f);
    Finger(SDL_FINGERMOTION, 555, 0.1f, 0.1f);  // never went down: ignored
    Finger(SDL_FINGERDOWN, 902, 0.0f, 0.0f);    // takes the freed id
    ASSERT_EQ(pointers.size(), 5u);
    EXPECT_EQ(pointers[0].pointerId, 0);
    // Fractions are scaled and flipped with no half pixel added: 0.25 x 400 = 100 and (1 - 0.25) x
    // 800 = 600.
    EXPECT_EQ(pointers[0].position, Vector2(100, 600));
    EXPECT_EQ(pointers[1].pointerId, 1);
    EXPECT_EQ(pointers[1].position, Vector2(200, 0));
    EXPECT_EQ(pointers[2].phase, PointerPhase::Move);
    EXPECT_EQ(pointers[2].position, Vector2(300, 400));
    EXPECT_EQ(pointers[3].phase, PointerPhase::Up);
    // SDL's finger ids can be any number, so they are mapped to the lowest free small id. Lifting
    // 900 freed 0, which 902 takes while 901 still holds 1.
    EXPECT_EQ(pointers[4].pointerId, 0);
}

TEST_F(WindowEventsTest, KeysBackButtonResizeAndQuit) {
    int back = 0, quit = 0;
    window->BackPressed.Subscribe([&] { ++back; });
    window->QuitRequested.Subscribe([&] { ++quit; });
    Key(SDL_KEYDOWN, SDLK_ESCAPE);
    Key(SDL_KEYUP, SDLK_ESCAPE);
    Key(SDL_KEYDOWN, SDLK_AC_BACK);
    Key(SDL_KEYDOWN, SDLK_F1);
    Key(SDL_KEYDOWN, SDLK_a);  // not one of ours
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[0].key, KeyCode::Escape);
    EXPECT_TRUE(keys[0].down);
    EXPECT_FALSE(keys[1].down);
    EXPECT_EQ(keys[2].key, KeyCode::Back);
    EXPECT_EQ(keys[3].key, KeyCode::F1);
    // Escape and the Android back key both count as back, and just on the way down; otherwise the
    // Escape release would make it 3.
    EXPECT_EQ(back, 2);

    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    // For a size change, data1 is the new width and data2 the new height. Screen follows without a
    // frame being run.
    e.window.data1 = 600;
    e.window.data2 = 900;
    window->HandleEvent(e);
    EXPECT_EQ(Screen::width(), 600);
    EXPECT_EQ(Screen::height(), 900);
    // Cleared before reuse, so that no window fields from the resize remain in the union.
    e = {};
    e.type = SDL_QUIT;
    window->HandleEvent(e);
    EXPECT_EQ(quit, 1);
}

// Writes each callback as a word in one list, so a missing, repeated or misplaced call shows up in
// a single comparison.
struct AppStateLog : Component {
    std::vector<std::string> seen;
    void OnAppPause(bool p) override { seen.push_back(p ? "pause" : "resume"); }
    void OnAppFocus(bool f) override { seen.push_back(f ? "focus" : "blur"); }
    void OnAppQuit() override { seen.push_back("quit"); }
};

// Window events share one SDL type and are told apart by the inner event code, unlike the
// application events sent by the next helper.
void SendWindowEvent(Window& window, Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    window.HandleEvent(e);
}

void SendAppEvent(Window& window, Uint32 type) {
    SDL_Event e{};
    e.type = type;
    window.HandleEvent(e);
}

// Minimising and going to the background are separate reasons to be paused, and the app is paused
// while either holds. Callbacks fire when the combined state changes, not once per event, so the
// twelve events sent here produce six entries.
TEST(WindowLifecycleTest, FocusMinimiseAndBackgroundReachTheComponentsOncePerChange) {
    Engine engine;
    Window window(WindowOptions{RenderMode::Headless, 400, 800});
    auto& log = GameObject::Create("app").AddComponent<AppStateLog>();
    engine.RunFrame(0.01f);

    SendWindowEvent(window, SDL_WINDOWEVENT_FOCUS_GAINED);  // already focused
    SendWindowEvent(window, SDL_WINDOWEVENT_FOCUS_LOST);
    SendWindowEvent(window, SDL_WINDOWEVENT_FOCUS_LOST);
    SendWindowEvent(window, SDL_WINDOWEVENT_MINIMIZED);
    SendAppEvent(window, SDL_APP_WILLENTERBACKGROUND);  // already paused
    SendAppEvent(window, SDL_APP_DIDENTERBACKGROUND);
    SendWindowEvent(window, SDL_WINDOWEVENT_RESTORED);  // still in the background
    // The restore ends the minimised state, but the app is still in the background, so no resume
    // may be logged yet.
    EXPECT_TRUE(engine.AppPaused());
    SendAppEvent(window, SDL_APP_WILLENTERFOREGROUND);
    SendAppEvent(window, SDL_APP_DIDENTERFOREGROUND);
    SendWindowEvent(window, SDL_WINDOWEVENT_FOCUS_GAINED);
    SendWindowEvent(window, SDL_WINDOWEVENT_MINIMIZED);
    SendWindowEvent(window, SDL_WINDOWEVENT_MAXIMIZED);  // back without a "restored"
    EXPECT_EQ(log.seen, (std::vector<std::string>{"blur", "pause", "resume", "focus", "pause", "resume"}));
    EXPECT_FALSE(engine.AppPaused());
    EXPECT_TRUE(engine.AppFocused());
}

TEST(WindowLifecycleTest, QuitPausesFirstUnlessAlreadyPaused) {
    Engine engine;
    Window window(WindowOptions{RenderMode::Headless, 400, 800});
    int quitRequests = 0;
    window.QuitRequested.Subscribe([&] { ++quitRequests; });
    auto& log = GameObject::Create("app").AddComponent<AppStateLog>();
    engine.RunFrame(0.01f);

    // Termination raises a quit request; the quit callback itself is delivered by SendAppQuit.
    // Components see a pause before it, so work done on pause, such as saving, also happens on
    // quit.
    SendAppEvent(window, SDL_APP_TERMINATING);
    EXPECT_EQ(quitRequests, 1);
    engine.SendAppQuit();
    EXPECT_EQ(log.seen, (std::vector<std::string>{"pause", "quit"}));

    log.seen.clear();
    SendAppEvent(window, SDL_APP_DIDENTERFOREGROUND);
    // This time the pause comes from minimising, so SendAppQuit adds just the quit. A second pause
    // in the list would fail the comparison.
    SendWindowEvent(window, SDL_WINDOWEVENT_MINIMIZED);
    engine.SendAppQuit();
    EXPECT_EQ(log.seen, (std::vector<std::string>{"resume", "pause", "quit"}));
}

// Letters, digits, dashes and underscores pass through; separators and spaces become underscores,
// and so does a leading dot. In "../etc/passwd" the first dot and both slashes are replaced while
// the second dot stays, giving "_._etc_passwd". An empty name falls back to "screenshot".
TEST(ScreenshotsTest, NamesStayInsideTheDirectory) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"level-1_end", "level-1_end"},
                 {"../etc/passwd", "_._etc_passwd"},
                 {"a/b\\c", "a_b_c"},
                 {"..", "_."},
                 {"", "screenshot"},
                 {"sp ace", "sp_ace"}};
    for (const auto& c : cases) EXPECT_EQ(Screenshots::SafeFileName(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace platform
