/*
 * Loads the screens' sprites and JSON from disk. Sprites go through one shared cache keyed by
 * relative path, so repeated requests get the same sprite. Errors come back as Failure values that
 * name the path.
 */
#include "game/screens/ScreenAssets.h"

#include "platform/scene/GameObject.h"

#include <fstream>
#include <unordered_map>

#include "platform/scene/Prefab.h"

namespace Game::Scripts::UI {

namespace {
std::unordered_map<std::string, std::shared_ptr<platform::Sprite>>& Cache() {
    // Built on first use, which avoids depending on the order of static initialisation.
    static std::unordered_map<std::string, std::shared_ptr<platform::Sprite>> cache;
    return cache;
}
}  // namespace

std::string ScreenAssets::Root() { return platform::Resources::Root() + "/screens"; }

platform::Result<std::shared_ptr<platform::Sprite>> ScreenAssets::SpriteAt(const std::string& relativePath) {
    auto& cache = Cache();
    if (auto it = cache.find(relativePath); it != cache.end()) return it->second;
    const std::string path = Root() + "/" + relativePath;
    std::string error;
    auto texture = platform::Texture2D::LoadPng(path, &error);
    // A failure returns before anything is cached, so the next request tries the disk again.
    if (!texture) return platform::Failure::At(path, "png", error.empty() ? "cannot be read" : error);
    texture->SetName(relativePath);
    auto sprite = platform::Sprite::FromTexture(texture, relativePath);
    cache.emplace(relativePath, sprite);
    return sprite;
}

platform::Result<std::shared_ptr<platform::Sprite>> ScreenAssets::Sprite(const std::string& name) {
    return SpriteAt("sprites/" + name + ".png");
}

// Sprites still held elsewhere live on through their shared_ptr; later requests load new ones.
void ScreenAssets::ClearCache() { Cache().clear(); }

platform::Result<nlohmann::json> ScreenAssets::ReadJson(const std::string& path) {
    std::ifstream in(path);
    if (!in) return platform::Failure::At(path, "", "cannot be opened");
    // parse throws on malformed text; the catch turns that into the same kind of Failure as an
    // unopened file.
    try {
        return nlohmann::json::parse(in);
    } catch (const nlohmann::json::parse_error& e) {
        return platform::Failure::At(path, "", e.what());
    }
}

}  // namespace Game::Scripts::UI
