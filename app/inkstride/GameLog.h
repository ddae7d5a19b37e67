#pragma once

#include <cstdio>
#include <string>

#include "platform/core/Log.h"

namespace app {

// The game's log for one run: every line goes to "inkstride.log" in the data folder (rewritten
// each run); the console gets the error lines only, or every line when verbose. When the file
// cannot be written every line stays on the console.
class GameLog {
public:
    static constexpr const char* FileName = "inkstride.log";

    GameLog(const std::string& dataDir, bool verbose);
    ~GameLog();
    GameLog(const GameLog&) = delete;
    GameLog& operator=(const GameLog&) = delete;

    bool IsOpen() const { return _file != nullptr; }
    const std::string& Path() const { return _path; }

private:
    void Write(platform::LogChannel channel, std::string_view text);

    std::string _path;
    std::FILE* _file = nullptr;
    bool _verbose = false;
    platform::Log::Sink _previous;
};

}  // namespace app
