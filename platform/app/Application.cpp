/*
 * Holds one process-wide state for the program's identity, reachability override, advertising id,
 * URL opener and multi-touch switch, and answers the rest from the system on each call. Language
 * comes from the locale variables and reachability from the list of network interfaces. A URL
 * passes the scheme and character check first, then goes to the set opener or to a spawned
 * xdg-open. Nothing here locks, so callers stay on one thread.
 */
#include "platform/app/Application.h"
#include "platform/core/ProcessState.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <vector>

#include "platform/core/Log.h"
#include "platform/scene/Engine.h"

// POSIX leaves this declaration to the program. The opener is started with it, so it inherits the
// session's variables.
extern char** environ;

namespace platform {

namespace {

constexpr const char* DefaultIdentifier = "com.inkstride.game";
constexpr const char* DefaultVersion = "1.0";

// The initialisers here are the only source of the built-in values: both resets assign a fresh
// AppState, so a new field needs its default here.
struct AppState {
    std::string identifier = DefaultIdentifier;
    std::string version = DefaultVersion;
    std::optional<NetworkReachability> reachabilityOverride;
    std::optional<std::string> advertisingId;
    Application::UrlOpener opener;
    bool multiTouch = true;
};

// Built on first use, so other static objects can call in without depending on initialisation
// order.
AppState& State() {
    static AppState state;
    static ResetEntry reset([] { state = AppState{}; });
    return state;
}

// True means only that the process started; whether a browser then showed the page is not known
// here. posix_spawnp looks the program up in PATH and returns the error number instead of setting
// errno.
bool SpawnOpener(const std::string& url) {
    // argv is passed as is: no shell ever sees the URL.
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        Log::Error("OpenURL: cannot start xdg-open");
        return false;
    }
    // Never wait here (the opener may live as long as the browser); earlier openers that have
    // ended are reaped on the next call so none stays a zombie for long.
    static std::vector<pid_t> started;
    // waitpid with WNOHANG gives 0 while the child still runs, its pid once it has ended and -1 on
    // an error. Both non-zero results drop the entry, so a pid is not waited for again after it
    // was reaped.
    std::erase_if(started, [](pid_t p) {
        int status = 0;
        return waitpid(p, &status, WNOHANG) != 0;
    });
    started.push_back(pid);
    return true;
}

}  // namespace

RuntimePlatform Application::Platform() { return RuntimePlatform::LinuxPlayer; }
bool Application::IsEditor() { return false; }

const std::string& Application::Identifier() { return State().identifier; }
void Application::SetIdentifier(std::string identifier) { State().identifier = std::move(identifier); }
const std::string& Application::Version() { return State().version; }
void Application::SetVersion(std::string version) { State().version = std::move(version); }

// Reads leading letters as the language and, after '_' or '-', further letters as the region; the
// rest is ignored. "de_DE.UTF-8" gives "de" and "DE", hence "German". The region matters only for
// Chinese: "zh_TW" is traditional, a bare "zh" simplified.
std::string Application::LanguageNameOfLocale(const std::string& locale) {
    if (locale.empty()) return "Unknown";
    // Must come before the parsing, which would read "C.UTF-8" as a language "c" and end at
    // "Unknown".
    if (locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0) return "English";
    std::string language;
    std::string region;
    size_t i = 0;
    while (i < locale.size() && std::isalpha(static_cast<unsigned char>(locale[i])))
        language += static_cast<char>(std::tolower(static_cast<unsigned char>(locale[i++])));
    if (i < locale.size() && (locale[i] == '_' || locale[i] == '-')) {
        ++i;
        while (i < locale.size() && std::isalpha(static_cast<unsigned char>(locale[i])))
            region += static_cast<char>(std::toupper(static_cast<unsigned char>(locale[i++])));
    }
    if (language == "zh")
        return region == "TW" || region == "HK" || region == "MO" ? "ChineseTraditional" : "ChineseSimplified";
    static const std::map<std::string, std::string> names = {
        {"af", "Afrikaans"},     {"ar", "Arabic"},        {"eu", "Basque"},    {"be", "Belarusian"},
        {"bg", "Bulgarian"},     {"ca", "Catalan"},       {"cs", "Czech"},     {"da", "Danish"},
        {"nl", "Dutch"},         {"en", "English"},       {"et", "Estonian"},  {"fo", "Faroese"},
        {"fi", "Finnish"},       {"fr", "French"},        {"de", "German"},    {"el", "Greek"},
        {"he", "Hebrew"},        {"hu", "Hungarian"},     {"is", "Icelandic"}, {"id", "Indonesian"},
        {"it", "Italian"},       {"ja", "Japanese"},      {"ko", "Korean"},    {"lv", "Latvian"},
        {"lt", "Lithuanian"},    {"nb", "Norwegian"},     {"nn", "Norwegian"}, {"no", "Norwegian"},
        {"pl", "Polish"},        {"pt", "Portuguese"},    {"ro", "Romanian"},  {"ru", "Russian"},
        {"sr", "SerboCroatian"}, {"hr", "SerboCroatian"}, {"sk", "Slovak"},    {"sl", "Slovenian"},
        {"es", "Spanish"},       {"sv", "Swedish"},       {"th", "Thai"},      {"tr", "Turkish"},
        {"uk", "Ukrainian"},     {"vi", "Vietnamese"},    {"hi", "Hindi"},
    };
    auto it = names.find(language);
    return it == names.end() ? "Unknown" : it->second;
}

std::string Application::SystemLanguage() {
    // The first variable that is set and not empty decides, even if its language turns out to be
    // unknown: LC_ALL="xx" with LANG="de_DE" gives "Unknown".
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return LanguageNameOfLocale(value);
    }
    return "Unknown";
}

NetworkReachability Application::ProbeReachability() {
    ifaddrs* list = nullptr;
    // A failed query counts as no network, and there is no list to free in that case.
    if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
    bool up = false;
    for (ifaddrs* entry = list; entry && !up; entry = entry->ifa_next) {
        // getifaddrs lists interfaces without an address too, with a null pointer here.
        if (!entry->ifa_addr) continue;
        const int family = entry->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) continue;
        const unsigned flags = entry->ifa_flags;
        // One interface must meet all three conditions itself; the loop stops at the first that
        // does. Loopback is excluded because it is up even on a machine with no network.
        up = (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return up ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
}

NetworkReachability Application::InternetReachability() {
    const std::optional<NetworkReachability>& reachabilityOverride = State().reachabilityOverride;
    if (reachabilityOverride) return *reachabilityOverride;
    return ProbeReachability();
}

void Application::SetReachabilityOverride(std::optional<NetworkReachability> reachability) {
    State().reachabilityOverride = reachability;
}
std::optional<NetworkReachability> Application::ReachabilityOverride() { return State().reachabilityOverride; }

bool Application::RequestAdvertisingIdentifierAsync(const AdvertisingIdCallback& callback) {
    // An empty callback is allowed; the call then only reports whether an id is set.
    const std::optional<std::string>& id = State().advertisingId;
    if (callback) {
        if (id)
            callback(*id, true, "");
        else
            callback("", false, "no advertising id on this platform");
    }
    return id.has_value();
}

void Application::SetAdvertisingId(std::optional<std::string> id) { State().advertisingId = std::move(id); }

bool Application::IsOpenableUrl(const std::string& url) {
    std::string lower = url.substr(0, 8);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    const bool scheme = lower.rfind("https://", 0) == 0 || lower.rfind("http://", 0) == 0;
    if (!scheme) return false;
    const size_t afterScheme = lower.rfind("https://", 0) == 0 ? 8 : 7;
    if (url.size() <= afterScheme) return false;
    // Control characters and spaces have no place in a URL handed to another program.
    return std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
}

bool Application::OpenURL(const std::string& url) {
    // Checked before either opener is chosen, so a replacement opener also receives only URLs that
    // pass.
    if (!IsOpenableUrl(url)) {
        Log::Error("OpenURL: only http and https URLs are opened");
        return false;
    }
    if (State().opener) return State().opener(url);
    return SpawnOpener(url);
}

void Application::SetUrlOpener(UrlOpener opener) { State().opener = std::move(opener); }

void Application::Quit(int exitCode) {
    // Without a current engine the request is dropped along with its exit code.
    if (Engine* engine = Engine::Current()) engine->RequestQuit(exitCode);
}

bool Application::MultiTouchEnabled() { return State().multiTouch; }
void Application::SetMultiTouchEnabled(bool enabled) { State().multiTouch = enabled; }

void Application::Reset() { State() = AppState{}; }

}  // namespace platform
