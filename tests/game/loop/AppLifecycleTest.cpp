/*
 * Sends SDL window events and an application quit to the game loop and checks that the player's
 * currency reaches the preferences. A new amount is set before each event that should save, so
 * finding it in the store shows that this event wrote it.
 */
#include <SDL2/SDL.h>

#include "game/data/PlayerData.h"
#include "platform/render/Window.h"
#include "tests/game/loop/LoopFixture.h"

namespace {

using Game::Scripts::Models::PlayerData;

class AppLifecycle : public LoopFixture {
protected:
    // The event is zeroed first, and the window part stays 0 for the SDL_APP types, which carry no
    // window event.
    void Send(Uint32 type, Uint8 windowEvent = 0) {
        SDL_Event e{};
        e.type = type;
        e.window.event = windowEvent;
        window.HandleEvent(e);
    }
    platform::Window window{platform::WindowOptions{platform::RenderMode::Headless, 540, 960}};
};

// The window's own events reach the game loop, which stores what the player owns.
TEST_F(AppLifecycle, MinimisingOrGoingToTheBackgroundStoresThePlayersStats) {
    Build();
    StartGame();
    window.AttachTo(engine());
    PlayerData::Instance().SetCurrencyAmount(321);
    Send(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_NE(platform::Prefs::GetInt("CurrencyAmount"), 321) << "focus alone saves nothing";
    Send(SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED);
    EXPECT_EQ(platform::Prefs::GetInt("CurrencyAmount"), 321);

    Send(SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED);
    // A different amount, so that the 321 saved earlier cannot pass for a second save.
    PlayerData::Instance().SetCurrencyAmount(654);
    Send(SDL_APP_DIDENTERBACKGROUND);
    EXPECT_EQ(platform::Prefs::GetInt("CurrencyAmount"), 654);
}

TEST_F(AppLifecycle, QuittingStoresThePlayersStats) {
    Build();
    StartGame();
    PlayerData::Instance().SetCurrencyAmount(77);
    engine().SendAppQuit();
    EXPECT_EQ(platform::Prefs::GetInt("CurrencyAmount"), 77);
}

}  // namespace
