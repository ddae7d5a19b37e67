#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ZephyrUtils {

// The device's operating system, model and a stable device id, in their desktop (Linux) form.
class DeviceUtility {
public:
    // Distribution and kernel, e.g. "Debian GNU/Linux 12 (bookworm), Linux 6.1.0-13-amd64 x86_64".
    static std::string GetDeviceOs();
    // The machine's maker and product name from its firmware tables, else its architecture.
    static std::string GetDeviceModel();
    // 16 lowercase hex digits: a keyed hash of the machine id and the application id, so the
    // same machine gives each application a different, stable id and the machine id itself never
    // leaves the device. UnknownDeviceId when the machine has no readable machine id.
    static std::string GetDeviceUniqueId();

    // 16 random lowercase hex digits: the id of a device without a readable machine id, made once
    // and kept by the caller.
    static std::string NewRandomDeviceId();

    // The application (bundle) id the device id is bound to.
    static void SetApplicationId(std::string applicationId);
    static std::string ApplicationId();

    static constexpr std::string_view DefaultApplicationId = "inkstride";
    static constexpr std::string_view UnknownDeviceId = "unknown-device";

    // The building blocks of the above, for tests and other callers.
    static std::vector<std::filesystem::path> MachineIdPaths();  // /etc/machine-id, then D-Bus's copy
    // The first candidate holding a valid machine id (32 hex digits), lowercased.
    static std::optional<std::string> ReadMachineId(const std::vector<std::filesystem::path>& candidates);
    // First 64 bits of HMAC-SHA-256(key = machine id, message = application id), in hex.
    static std::string DeviceIdFromMachineId(std::string_view machineId, std::string_view applicationId);
    // PRETTY_NAME of an os-release text, else NAME (+ " " + VERSION_ID), else "Linux".
    static std::string OsReleaseName(std::string_view osReleaseText);
    static std::string OsDescription(std::string_view distribution, std::string_view kernelName,
                                     std::string_view kernelRelease, std::string_view machine);
    static std::string ModelDescription(std::string_view vendor, std::string_view product, std::string_view machine);
};

}  // namespace ZephyrUtils
