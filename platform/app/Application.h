#pragma once

#include <functional>
#include <optional>
#include <string>

namespace platform {

// Where the program runs. The desktop build reports LinuxPlayer; the others keep the switches
// of the phone builds.
enum class RuntimePlatform { LinuxPlayer, Android, IPhonePlayer, WindowsEditor };

// Network reachability as the device reports it.
enum class NetworkReachability {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2
};

// Application and device services: identity of the program, system language, reachability,
// advertising id, opening URLs and quitting. Static, main thread only.
class Application {
public:
    using AdvertisingIdCallback =
        std::function<void(const std::string& id, bool trackingEnabled, const std::string& error)>;
    using UrlOpener = std::function<bool(const std::string& url)>;

    static RuntimePlatform Platform();
    static bool IsEditor();

    // Bundle identifier, "com.inkstride.game" unless set.
    static const std::string& Identifier();
    static void SetIdentifier(std::string identifier);
    // Version text, "1.0" unless set.
    static const std::string& Version();
    static void SetVersion(std::string version);

    // The system language's enumeration name ("English", "German" ...) taken from LC_ALL,
    // LC_MESSAGES or LANG; "Unknown" when the language is not one the engine names.
    static std::string SystemLanguage();
    // The same rule for a locale name such as "de_DE.UTF-8"; the C and POSIX locales are English.
    static std::string LanguageNameOfLocale(const std::string& locale);

    // A non-loopback interface that is up and running with an address counts as the local
    // network; none as not reachable. An override (e.g. --offline) replaces the probe.
    static NetworkReachability InternetReachability();
    static void SetReachabilityOverride(std::optional<NetworkReachability> reachability);
    static std::optional<NetworkReachability> ReachabilityOverride();
    // Only the probe, without the override.
    static NetworkReachability ProbeReachability();

    // Asks for the advertising identifier. The desktop has none unless one was set; the callback
    // runs within the call, with the set id or with an empty id and an error text. Returns
    // whether an id source exists.
    static bool RequestAdvertisingIdentifierAsync(const AdvertisingIdCallback& callback);
    static void SetAdvertisingId(std::optional<std::string> id);

    // Opens an http or https URL with the desktop's opener (xdg-open, started without a shell).
    // Other schemes and texts with control characters are refused and logged. Returns whether
    // the opener was started.
    static bool OpenURL(const std::string& url);
    // Replaces the opener (tests, headless runs); an empty one restores xdg-open.
    static void SetUrlOpener(UrlOpener opener);
    // Whether OpenURL would accept the text.
    static bool IsOpenableUrl(const std::string& url);

    // Asks the current engine to stop after this frame.
    static void Quit(int exitCode = 0);

    static bool MultiTouchEnabled();
    static void SetMultiTouchEnabled(bool enabled);

    // Back to the built-in values (identifier, version, overrides, opener, advertising id).
    static void Reset();
};

}  // namespace platform
