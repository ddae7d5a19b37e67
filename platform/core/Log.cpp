/*
 * Sends each message to one process-wide sink, or to stderr while that sink is empty. LogCapture
 * installs a sink that stores lines for searching, and its destructor puts back the sink it
 * displaced, so nested captures must end in reverse order of creation.
 */
#include "platform/core/Log.h"

#include <cstdio>

namespace platform {

namespace {
// A function-local static is built on first use, so logging also works from another file's static
// initialisers.
Log::Sink& CurrentSink() {
    static Log::Sink sink;
    return sink;
}
bool& Echo() {
    static bool echo = false;
    return echo;
}
void WriteStderr(LogChannel channel, std::string_view text) {
    // The explicit length is needed because a string_view need not end in a null character.
    std::fprintf(stderr, "[%s] %.*s\n", ToString(channel), static_cast<int>(text.size()), text.data());
}
}  // namespace

const char* ToString(LogChannel channel) {
    switch (channel) {
        case LogChannel::Log:
            return "log";
        case LogChannel::Warning:
            return "warning";
        case LogChannel::Error:
            return "error";
    }
    return "log";
}

void Log::Write(LogChannel channel, std::string_view text) {
    auto& sink = CurrentSink();
    if (sink) {
        sink(channel, text);
        if (Echo()) WriteStderr(channel, text);
    } else {
        WriteStderr(channel, text);
    }
}

Log::Sink Log::SetSink(Sink sink) {
    Sink previous = std::move(CurrentSink());
    // A moved-from std::function has an unspecified state; this assignment makes it definite
    // again.
    CurrentSink() = std::move(sink);
    return previous;
}

void Log::SetEcho(bool echo) { Echo() = echo; }

LogCapture::LogCapture(bool echo) : _echo(echo) {
    // This echo is separate from Log::SetEcho: with both on, a line reaches stderr twice.
    _previous = Log::SetSink([this](LogChannel c, std::string_view t) {
        _lines.push_back({c, std::string(t)});
        if (_echo) WriteStderr(c, t);
    });
}

LogCapture::~LogCapture() { Log::SetSink(std::move(_previous)); }

bool LogCapture::Contains(std::string_view fragment) const { return Count(fragment) > 0; }

bool LogCapture::Contains(LogChannel channel, std::string_view fragment) const {
    for (auto& l : _lines)
        if (l.channel == channel && l.text.find(fragment) != std::string::npos) return true;
    return false;
}

// Counts matching lines, not occurrences: "a" in the single line "aaa" gives 1. An empty fragment
// matches every line.
size_t LogCapture::Count(std::string_view fragment) const {
    size_t n = 0;
    for (auto& l : _lines) n += l.text.find(fragment) != std::string::npos ? 1 : 0;
    return n;
}

std::vector<std::string> LogCapture::Texts(LogChannel channel) const {
    std::vector<std::string> out;
    for (auto& l : _lines)
        if (l.channel == channel) out.push_back(l.text);
    return out;
}

}  // namespace platform
