#include "game/trace/Trace.h"

#include <cstdio>
#include <memory>

#include "platform/core/Log.h"
#include "platform/time/Time.h"

namespace game {

namespace {
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
std::unique_ptr<std::FILE, FileCloser>& File() {
    static std::unique_ptr<std::FILE, FileCloser> file;
    return file;
}
}  // namespace

bool Trace::Open(const std::string& path) {
    File().reset(std::fopen(path.c_str(), "w"));
    if (!File()) {
        platform::Log::Error("Cannot write the trace file " + path);
        return false;
    }
    return true;
}

void Trace::Close() { File().reset(); }

bool Trace::IsOpen() { return File() != nullptr; }

void Trace::Write(std::string_view event, const nlohmann::json& fields) {
    if (!File()) return;
    nlohmann::ordered_json line;
    line["event"] = event;
    line["gameTime"] = platform::Time::time();
    line["realTime"] = platform::Time::unscaledTime();
    if (fields.is_object())
        for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
    std::string text = line.dump();
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), File().get());
    std::fflush(File().get());
}

}  // namespace game
