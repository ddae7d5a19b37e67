#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/Result.h"
#include "platform/texture/Texture2D.h"

namespace Game::Scripts::UI {

// The drawn content of the screens under "<assets>/screens/" (made by tools/screengen).
class ScreenAssets {
public:
    static std::string Root();
    // "<root>/<relativePath>" as a sprite, read once and kept; a missing or unreadable file
    // fails, naming it.
    static platform::Result<std::shared_ptr<platform::Sprite>> SpriteAt(const std::string& relativePath);
    // "sprites/<name>.png".
    static platform::Result<std::shared_ptr<platform::Sprite>> Sprite(const std::string& name);
    static void ClearCache();
    // A JSON file of the screens' content; fails with "cannot be opened" or the parser's message.
    static platform::Result<nlohmann::json> ReadJson(const std::string& path);
};

}  // namespace Game::Scripts::UI
