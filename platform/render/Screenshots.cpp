/*
 * Turns a caller's name into a PNG of the current renderer's last drawn frame. Enable sets the
 * directory and restarts the numbering; Take cleans the name, captures, and returns the path, or
 * nothing if any step fails.
 */
#include "platform/render/Screenshots.h"

#include <cstdio>
#include <filesystem>

#include "platform/core/Log.h"
#include "platform/render/Renderer.h"

namespace platform {

void Screenshots::Enable(std::string directory) {
    _directory = std::move(directory);
    _counter = 0;
    if (_directory.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(_directory, ec);
    // Only warns: the directory stays set, and later captures report their own write failures.
    if (ec) Log::Warning("Screenshots: cannot create \"" + _directory + "\": " + ec.message());
}

void Screenshots::Disable() { _directory.clear(); }

std::string Screenshots::SafeFileName(const std::string& name) {
    std::string out;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                  c == '.';
        // Works byte by byte, so "boss/fight 1" gives "boss_fight_1". Different names can end up
        // as the same file name.
        out += ok ? c : '_';
    }
    // No hidden files; with separators gone, a leading '.' was the only way to name "." or "..".
    if (!out.empty() && out.front() == '.') out.front() = '_';
    if (out.empty()) out = "screenshot";
    return out;
}

std::optional<std::string> Screenshots::Take(const std::string& name) {
    if (!Enabled()) return std::nullopt;
    Renderer* renderer = Renderer::Current();
    if (!renderer || !renderer->HasDevice()) {
        Log::Warning("Screenshots: no frame is drawn in this mode; \"" + name + "\" skipped");
        return std::nullopt;
    }
    std::string path = (std::filesystem::path(_directory) / (SafeFileName(name) + ".png")).string();
    if (!renderer->CaptureScreenshot(path)) return std::nullopt;
    Log::Info("Screenshots: wrote " + path);
    return path;
}

std::optional<std::string> Screenshots::TakeNumbered() {
    char name[32];
    // The counter moves before the capture, so the first name after Enable is screenshot-0001 and
    // a skipped shot still uses up its number.
    std::snprintf(name, sizeof name, "screenshot-%04d", ++_counter);
    return Take(name);
}

}  // namespace platform
