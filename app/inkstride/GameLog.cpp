/*
 * Takes over the platform's log sink for the lifetime of a GameLog and copies lines to a file and,
 * where wanted, to stderr. The sink is installed only once the file is open, so Write can use
 * _file without a test.
 */
#include "app/inkstride/GameLog.h"

#include <cerrno>
#include <cstring>

namespace app {

GameLog::GameLog(const std::string& dataDir, bool verbose) : _path(dataDir + "/" + FileName), _verbose(verbose) {
    _file = std::fopen(_path.c_str(), "w");
    if (!_file) {
        platform::Log::Error("Cannot write the log file " + _path + ": " + std::strerror(errno) +
                             "; the log stays on the console");
        return;
    }
    // The sink captures this, so the object must stay in place until the destructor puts the
    // earlier sink back.
    _previous =
        platform::Log::SetSink([this](platform::LogChannel channel, std::string_view text) { Write(channel, text); });
}

GameLog::~GameLog() {
    if (!_file) return;
    // Restored before the file closes, so no later line can reach a closed file.
    platform::Log::SetSink(std::move(_previous));
    std::fclose(_file);
}

void GameLog::Write(platform::LogChannel channel, std::string_view text) {
    const char* name = platform::ToString(channel);
    const int length = static_cast<int>(text.size());
    // A string_view need not end in a null byte, so the length is passed along with the text.
    std::fprintf(_file, "[%s] %.*s\n", name, length, text.data());
    // Flushed line by line, so a crash or a kill leaves everything written so far.
    std::fflush(_file);
    if (_verbose || channel == platform::LogChannel::Error)
        std::fprintf(stderr, "[%s] %.*s\n", name, length, text.data());
}

}  // namespace app
