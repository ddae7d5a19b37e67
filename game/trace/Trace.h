#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace game {

// The --trace file: one JSON object per line for each game event, with "event", "gameTime" and
// "realTime" (seconds since the engine started) followed by the event's own fields. Every line
// is flushed as it is written, so a killed run leaves only whole lines. Without an open file
// every call does nothing.
class Trace {
public:
    // Opens (truncating) the file; false with an error line naming the reason when it cannot be
    // written.
    static bool Open(const std::string& path);
    static void Close();
    static bool IsOpen();
    // A line could not be written (or the file not opened): the error was logged once and the
    // trace is closed.
    static bool Failed();
    // `fields` must be a JSON object (or null for none).
    static void Write(std::string_view event, const nlohmann::json& fields = nlohmann::json::object());
};

}  // namespace game
