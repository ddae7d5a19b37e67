#pragma once

namespace Game::Scripts {

// Content types of the game's panels and popups.
struct GameContentTypes {
    static constexpr const char* SettingsPopup = "SettingsPopup";
    static constexpr const char* GameOverPanel = "GameOverPanel";
    static constexpr const char* InGamePanel = "InGamePanel";
    static constexpr const char* LoadingPanel = "LoadingPanel";
};

}  // namespace Game::Scripts
