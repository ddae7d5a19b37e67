/*
 * Reads the backend settings from JSON, checks them and applies them to the running program.
 * LoadSettings supplies the text and folder, and ParseSettings lays the file's values over the
 * built-in defaults, then the environment's secret key over both. Parsing changes no shared state,
 * so a refused file leaves the current settings as they were. ApplySettings then stores the result
 * and passes it to the platform, the device utility and the web client.
 */
#include "kit/backend/GmSettings.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "kit/runtime/DeviceUtility.h"
#include "platform/app/Application.h"
#include "platform/core/Log.h"
#include "platform/core/ProcessState.h"
#include "platform/net/WebClient.h"

namespace ZephyrGM {

namespace {

// The one stored copy of the settings, put back to the defaults by a process state reset.
GmSettings& Current() {
    static GmSettings settings;
    static platform::ResetEntry reset([] { settings = GmSettings{}; });
    return settings;
}

bool EndsWith(const std::string& text, const std::string& tail) {
    // The length test comes first because the subtraction would wrap round for a text shorter than
    // the tail.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Returns the problem as text, or an empty text when the URL passes.
std::string ValidateTrackerUrl(const std::string& url) {
    if (url.rfind("https://", 0) != 0 || url.size() <= 8) return "must be an https:// URL";
    if (!EndsWith(url, "/tracker")) return "must end in \"/tracker\"";
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return "must not hold spaces or control characters";
    return {};
}

// The URL's host names this machine: "localhost", 127.x.x.x or [::1].
bool IsLoopbackTracker(const std::string& url) {
    // The URL must have at least the scheme's 8 characters, as substr throws when it starts past
    // the end.
    std::string host = url.substr(std::string("https://").size());
    host = host.substr(0, host.find('/'));
    // User information before the last '@' is not the host: "localhost@remote" is judged by
    // "remote".
    if (const size_t at = host.rfind('@'); at != std::string::npos) host.erase(0, at + 1);
    // Handled before the port is cut off at the first colon, since this address holds colons
    // itself. After its 5 characters the text must end or go on with a port.
    if (host.rfind("[::1]", 0) == 0) return host.size() == 5 || host[5] == ':';
    host = host.substr(0, host.find(':'));
    if (host == "localhost") return true;
    int parts = 0;
    size_t start = 0;
    while (start <= host.size()) {
        const size_t end = std::min(host.find('.', start), host.size());
        const std::string part = host.substr(start, end - start);
        // The limit of three digits also keeps stoi below from overflowing.
        if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos) return false;
        if (parts == 0 && part != "127") return false;
        if (std::stoi(part) > 255) return false;
        ++parts;
        start = end + 1;
    }
    // Short forms such as "127.1" have fewer parts and do not count as loopback.
    return parts == 4;
}

}  // namespace

// Stops at the first problem and returns it with the origin in front. The base folder is used for
// a relative certificate path and nothing else.
GmSettingsResult ParseSettings(const std::string& jsonText, const std::string& baseDir, const std::string& origin) {
    GmSettings settings;
    auto fail = [&](const std::string& what) { return platform::Failure{origin + ": " + what}; };

    nlohmann::json root;
    try {
        root = nlohmann::json::parse(jsonText);
    } catch (const nlohmann::json::parse_error& error) {
        // The parser's message quotes the text near the fault, which may be the secret: leave
        // it out and give the position only.
        return fail("not valid JSON (at byte " + std::to_string(error.byte) + ")");
    }
    if (!root.is_object()) return fail("must hold a JSON object");

    // The JSON library keeps object keys sorted, so of two bad entries the alphabetically first is
    // reported, whatever their order in the file.
    for (const auto& [key, value] : root.items()) {
        // This helper and the two below return a problem text, empty on success, and write the
        // target only when the value passes.
        auto text = [&](std::string& out) -> std::string {
            if (!value.is_string()) return "\"" + key + "\" must be a text";
            out = value.get<std::string>();
            return {};
        };
        auto flag = [&](bool& out) -> std::string {
            if (!value.is_boolean()) return "\"" + key + "\" must be true or false";
            out = value.get<bool>();
            return {};
        };
        auto seconds = [&](int& out) -> std::string {
            // The type test comes first because get would convert 30.5 to 30. A number written as
            // 30.0 is refused too, since the parser stores it as floating point.
            if (!value.is_number_integer() || value.get<int64_t>() < 1 || value.get<int64_t>() > 600)
                return "\"" + key + "\" must be a whole number of seconds from 1 to 600";
            out = static_cast<int>(value.get<int64_t>());
            return {};
        };
        std::string problem;
        if (key == "trackerUrl") {
            problem = text(settings.TrackerUrl);
            if (problem.empty()) {
                std::string urlProblem = ValidateTrackerUrl(settings.TrackerUrl);
                if (!urlProblem.empty()) problem = "\"trackerUrl\" " + urlProblem;
            }
        } else if (key == "gameId") {
            if (!value.is_number_integer() || value.get<int64_t>() < 1 || value.get<int64_t>() > INT32_MAX)
                problem = "\"gameId\" must be a positive whole number";
            else
                settings.GameId = static_cast<int32_t>(value.get<int64_t>());
        } else if (key == "secretKey") {
            // The message names the entry but leaves out its value, so the key does not end up in
            // an error text.
            if (!value.is_string() || value.get<std::string>().empty())
                problem = "\"secretKey\" must be a non-empty text";
            else {
                settings.SecretKey = value.get<std::string>();
                settings.SecretKeySource = "file";
            }
        } else if (key == "caBundle") {
            problem = text(settings.CaBundle);
            // With the base folder "conf", "ca.pem" becomes "conf/ca.pem". Absolute and empty
            // paths stay as they are, and so does the built-in default when the file has no such
            // entry.
            if (problem.empty() && !settings.CaBundle.empty() &&
                std::filesystem::path(settings.CaBundle).is_relative() && !baseDir.empty())
                settings.CaBundle = (std::filesystem::path(baseDir) / settings.CaBundle).lexically_normal().string();
            std::error_code ec;
            // The error code form returns false for a missing path instead of throwing, so a
            // bundle that does not exist yet passes this check.
            if (problem.empty() && !settings.CaBundle.empty() && std::filesystem::is_directory(settings.CaBundle, ec))
                problem = "\"caBundle\" must name a PEM file, not the folder " + settings.CaBundle;
        } else if (key == "bundleId") {
            problem = text(settings.BundleId);
        } else if (key == "version") {
            problem = text(settings.Version);
        } else if (key == "advertisingId") {
            std::string id;
            problem = text(id);
            if (problem.empty()) settings.AdvertisingId = id;
        } else if (key == "appStoreId") {
            problem = text(settings.Game.AppStoreId);
        } else if (key == "persistentProgressEnabled") {
            problem = flag(settings.Game.PersistentProgressEnabled);
        } else if (key == "subscriptionEnabled") {
            problem = flag(settings.Game.SubscriptionEnabled);
        } else if (key == "legacyMarketingEnabled") {
            problem = flag(settings.Game.LegacyMarketingEnabled);
        } else if (key == "handshakeTimeout") {
            problem = seconds(settings.HandshakeTimeoutSeconds);
        } else if (key == "handshakeRetryTimeout") {
            problem = seconds(settings.HandshakeRetryTimeoutSeconds);
        } else if (key == "progressTimeout") {
            problem = seconds(settings.ProgressTimeoutSeconds);
        }
        // Other keys belong to the rest of the program (window size, data folder ...).
        if (!problem.empty()) return fail(problem);
    }

    // The environment wins over the file. A variable that is set but empty counts as not set.
    if (const char* fromEnvironment = std::getenv(GmSettings::SecretKeyEnvironmentVariable);
        fromEnvironment && *fromEnvironment) {
        settings.SecretKey = fromEnvironment;
        settings.SecretKeySource = "environment";
    }
    // Tested after the file and the environment have both been read: the source is still "default"
    // only when neither gave a key.
    if (settings.SecretKeySource == "default" && !IsLoopbackTracker(settings.TrackerUrl)) {
        // The development key must never travel to a real backend.
        return fail(std::string("\"secretKey\" is required for the tracker ") + settings.TrackerUrl +
                    " (the built-in development key serves only a tracker on this machine); set it in the file or in " +
                    GmSettings::SecretKeyEnvironmentVariable);
    }
    return settings;
}

GmSettingsResult LoadSettings(const std::string& path) {
    // Even without a file the built-in settings go through the parser, so the environment key and
    // the final key check still apply.
    if (path.empty()) return ParseSettings("{}", "", "built-in settings");
    // Binary mode keeps the byte position in a parse error equal to the position in the file.
    std::ifstream in(path, std::ios::binary);
    if (!in) return platform::Failure{path + ": cannot be read"};
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string baseDir = std::filesystem::path(path).parent_path().string();
    // A bare file name has no parent folder, so "." stands in and relative paths start from the
    // working directory.
    return ParseSettings(buffer.str(), baseDir.empty() ? "." : baseDir, path);
}

// The reference follows the stored settings, so it shows new values after a later ApplySettings or
// a reset.
const GmSettings& CurrentSettings() { return Current(); }

// The result is that of setting the certificate path. The other settings are already in force by
// then, even when it returns false.
bool ApplySettings(const GmSettings& settings) {
    Current() = settings;
    platform::Application::SetIdentifier(settings.BundleId);
    platform::Application::SetVersion(settings.Version);
    platform::Application::SetAdvertisingId(settings.AdvertisingId);
    ZephyrUtils::DeviceUtility::SetApplicationId(settings.BundleId);
    if (settings.CaBundle.empty()) return platform::WebClient::Default().SetCaBundlePath("");
    // The built-in bundle is the local dev server's certificate; without that server running
    // there is nothing to trust and nothing wrong.
    if (settings.CaBundle == GmSettings{}.CaBundle && !std::filesystem::exists(settings.CaBundle)) {
        platform::Log::Info("No local gm-dev-server certificate at " + settings.CaBundle +
                            ": trusting the system store only");
        return platform::WebClient::Default().SetCaBundlePath("");
    }
    // A bundle named in the file is passed on even if it is missing; the switch to the system
    // store above covers the built-in path alone.
    return platform::WebClient::Default().SetCaBundlePath(settings.CaBundle);
}

}  // namespace ZephyrGM
