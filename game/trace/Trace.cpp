/*
 * Keeps one trace file in a shared state and appends a flushed JSON line per event. The first
 * failure logs the reason, sets the failed flag and drops the file, which turns later writes into
 * no-ops until Open is called again.
 */
#include "game/trace/Trace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/core/Log.h"
#include "platform/core/ProcessState.h"
#include "platform/time/Time.h"

namespace game {

namespace {
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
struct TraceFile {
    std::unique_ptr<std::FILE, FileCloser> file;
    std::string path;
    bool failed = false;
};
TraceFile& State() {
    static TraceFile state;
    static platform::ResetEntry reset([] { state = TraceFile{}; });
    return state;
}
std::unique_ptr<std::FILE, FileCloser>& File() { return State().file; }

// Takes the error as an argument because logging may change errno. The path is kept, and only the
// file is released.
void Fail(int error) {
    platform::Log::Error("Cannot write the trace file " + State().path + ": " + std::strerror(error));
    State().failed = true;
    File().reset();
}
}  // namespace

bool Trace::Open(const std::string& path) {
    State() = {};
    State().path = path;
    File().reset(std::fopen(path.c_str(), "w"));
    if (!File()) {
        Fail(errno);
        return false;
    }
    return true;
}

// Resets the whole state, so Failed() is false again afterwards.
void Trace::Close() { State() = {}; }

bool Trace::Failed() { return State().failed; }

bool Trace::IsOpen() { return File() != nullptr; }

void Trace::Write(std::string_view event, const nlohmann::json& fields) {
    if (!File()) return;
    // The ordered type keeps the three common keys ahead of the event's own fields.
    nlohmann::ordered_json line;
    line["event"] = event;
    line["gameTime"] = platform::Time::time();
    line["realTime"] = platform::Time::unscaledTime();
    if (fields.is_object())
        for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
    std::string text = line.dump();
    text += '\n';
    // A line the file did not take (disk full, file gone) ends the trace with an error instead
    // of dropping events unseen.
    errno = 0;
    // fflush matters as much as fwrite, since buffered text may only fail when flushed. EIO stands
    // in when the library set no errno.
    if (std::fwrite(text.data(), 1, text.size(), File().get()) != text.size() || std::fflush(File().get()) != 0)
        Fail(errno ? errno : EIO);
}

}  // namespace game
