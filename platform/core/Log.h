#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class LogChannel { Log, Warning, Error };

const char* ToString(LogChannel channel);

// The engine's log: one line per message, with its channel. Lines go to stderr unless a capture
// is installed (tests read them back line by line).
class Log {
public:
    struct Line {
        LogChannel channel;
        std::string text;
    };
    using Sink = std::function<void(LogChannel, std::string_view)>;

    static void Info(std::string_view text) { Write(LogChannel::Log, text); }
    static void Warning(std::string_view text) { Write(LogChannel::Warning, text); }
    static void Error(std::string_view text) { Write(LogChannel::Error, text); }
    static void Write(LogChannel channel, std::string_view text);

    // Replaces the default stderr sink; an empty sink restores it. Returns the previous sink.
    static Sink SetSink(Sink sink);
    // Whether lines also reach stderr while a sink is installed.
    static void SetEcho(bool echo);
};

// Collects every log line written while it lives; restores the previous sink when it dies.
class LogCapture {
public:
    explicit LogCapture(bool echo = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Log::Line>& Lines() const { return _lines; }
    bool Contains(std::string_view fragment) const;
    bool Contains(LogChannel channel, std::string_view fragment) const;
    size_t Count(std::string_view fragment) const;
    std::vector<std::string> Texts(LogChannel channel) const;
    void Clear() { _lines.clear(); }

private:
    std::vector<Log::Line> _lines;
    Log::Sink _previous;
    bool _echo;
};

}  // namespace platform
