/*
 * Describes the machine it runs on and derives a stable id for it, using uname and files under
 * /etc, /usr/lib, /var/lib and /sys. The Get methods gather raw text and hand it to functions that
 * touch no files: OsReleaseName, OsDescription, ModelDescription and DeviceIdFromMachineId. The id
 * comes from the SHA-256 and HMAC code here, keyed with the machine id. The application id is
 * shared static state, so SetApplicationId has to run before GetDeviceUniqueId for the id to
 * depend on it.
 */
#include "kit/runtime/DeviceUtility.h"

#include <sys/utsname.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>

#include "kit/runtime/RandomHex.h"
#include "platform/core/Log.h"
#include "platform/core/ProcessState.h"

namespace ZephyrUtils {

namespace {

// ---- SHA-256 and HMAC (FIPS 180-4, RFC 2104) ----

class Sha256 {
public:
    using Digest = std::array<uint8_t, 32>;
    static constexpr size_t BlockSize = 64;

    // Takes input in pieces of any size: bytes collect in _block, and when 64 are there Compress
    // folds them into _state. With 60 bytes waiting, a 10-byte call takes 4, compresses, then
    // keeps the other 6.
    void Update(const void* data, size_t size) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        _length += size;
        while (size > 0) {
            size_t take = std::min(size, BlockSize - _fill);
            std::memcpy(_block.data() + _fill, bytes, take);
            _fill += take;
            bytes += take;
            size -= take;
            if (_fill == BlockSize) {
                Compress();
                _fill = 0;
            }
        }
    }
    void Update(std::string_view text) { Update(text.data(), text.size()); }

    // Pads through Update and so changes the running state: one object gives one digest.
    Digest Finish() {
        // Taken before the padding, because Update counts the padding bytes in _length too.
        uint64_t bits = _length * 8;
        // The padding is 0x80, zeros up to offset 56, then the 8-byte bit count, which fills the
        // block exactly. A 3-byte message needs one block. A 56-byte message stands at 57 after
        // the 0x80, so the zeros run through the end of that block and on to offset 56 of a
        // second.
        uint8_t pad = 0x80;
        Update(&pad, 1);
        uint8_t zero = 0;
        while (_fill != 56) Update(&zero, 1);
        uint8_t size[8];
        // The count is written highest byte first, as SHA-256 requires.
        for (int i = 0; i < 8; ++i) size[i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
        Update(size, 8);
        Digest digest{};
        for (int i = 0; i < 8; ++i) {
            for (int b = 0; b < 4; ++b) digest[i * 4 + b] = static_cast<uint8_t>(_state[i] >> (24 - 8 * b));
        }
        return digest;
    }

private:
    static uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

    void Compress() {
        static constexpr uint32_t K[64] = {
            0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
            0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
            0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
            0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
            0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
            0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
            0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
            0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
        uint32_t w[64];
        // The bytes form big-endian words whatever the machine's own order; widening each byte to
        // uint32_t first keeps the shift by 24 out of signed int.
        for (int i = 0; i < 16; ++i) {
            w[i] = uint32_t{_block[i * 4]} << 24 | uint32_t{_block[i * 4 + 1]} << 16 |
                   uint32_t{_block[i * 4 + 2]} << 8 | uint32_t{_block[i * 4 + 3]};
        }
        for (int i = 16; i < 64; ++i) {
            uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        uint32_t a = _state[0], b = _state[1], c = _state[2], d = _state[3];
        uint32_t e = _state[4], f = _state[5], g = _state[6], h = _state[7];
        // The sums wrap modulo 2^32, which the algorithm relies on, so these variables must stay
        // unsigned 32-bit.
        for (int i = 0; i < 64; ++i) {
            uint32_t t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + K[i] + w[i];
            uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        _state[0] += a;
        _state[1] += b;
        _state[2] += c;
        _state[3] += d;
        _state[4] += e;
        _state[5] += f;
        _state[6] += g;
        _state[7] += h;
    }

    // Carried from block to block and never set back, so a new message needs a new object.
    std::array<uint32_t, 8> _state = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                      0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::array<uint8_t, BlockSize> _block{};
    size_t _fill = 0;
    uint64_t _length = 0;
};

// The key is brought to exactly one block: above 64 bytes it is hashed down to 32, otherwise it is
// copied, and the zeros already in block fill the rest. A 32-character machine id is therefore
// used as it stands.
Sha256::Digest HmacSha256(std::string_view key, std::string_view message) {
    std::array<uint8_t, Sha256::BlockSize> block{};
    if (key.size() > Sha256::BlockSize) {
        Sha256 hash;
        hash.Update(key);
        Sha256::Digest digest = hash.Finish();
        std::memcpy(block.data(), digest.data(), digest.size());
    } else {
        std::memcpy(block.data(), key.data(), key.size());
    }
    std::array<uint8_t, Sha256::BlockSize> inner{}, outer{};
    for (size_t i = 0; i < block.size(); ++i) {
        inner[i] = block[i] ^ 0x36;
        outer[i] = block[i] ^ 0x5c;
    }
    Sha256 innerHash;
    innerHash.Update(inner.data(), inner.size());
    innerHash.Update(message);
    Sha256::Digest innerDigest = innerHash.Finish();
    // HMAC hashes the inner digest again behind the outer pad, which is why two separate Sha256
    // objects are needed.
    Sha256 outerHash;
    outerHash.Update(outer.data(), outer.size());
    outerHash.Update(innerDigest.data(), innerDigest.size());
    return outerHash.Finish();
}

// ---- text helpers ----

std::string_view Trim(std::string_view text) {
    constexpr std::string_view Space = " \t\r\n\v\f";
    size_t begin = text.find_first_not_of(Space);
    if (begin == std::string_view::npos) return {};
    size_t end = text.find_last_not_of(Space);
    return text.substr(begin, end - begin + 1);
}

// Returns nullopt when the file can't be opened or read; an empty file gives an empty string,
// which is a different answer to the callers that try a second path.
std::optional<std::string> ReadSmallFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::ostringstream content;
    content << file.rdbuf();
    if (file.bad()) return std::nullopt;
    return content.str();
}

// A missing file and a blank one both give an empty string, which ModelDescription handles as an
// unknown part.
std::string ReadTrimmed(const std::filesystem::path& path) {
    std::optional<std::string> text = ReadSmallFile(path);
    return text ? std::string(Trim(*text)) : std::string();
}

// The value of an os-release assignment: quoted with " (backslash escapes) or ', or bare.
std::string UnquoteOsReleaseValue(std::string_view value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        std::string out;
        for (size_t i = 1; i + 1 < value.size(); ++i) {
            // The bound keeps an escape inside the quotes: "a\$b" gives a$b, while a backslash
            // right before the closing quote is kept as a plain character.
            if (value[i] == '\\' && i + 2 < value.size()) ++i;
            out.push_back(value[i]);
        }
        return out;
    }
    if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'') {
        return std::string(value.substr(1, value.size() - 2));
    }
    return std::string(value);
}

// Both statics are created at the first use, and the reset entry's callback puts the default id
// back.
std::string& ApplicationIdStorage() {
    static std::string applicationId(DeviceUtility::DefaultApplicationId);
    static platform::ResetEntry reset([] { applicationId = DeviceUtility::DefaultApplicationId; });
    return applicationId;
}

}  // namespace

std::string DeviceUtility::GetDeviceOs() {
    std::optional<std::string> osRelease = ReadSmallFile("/etc/os-release");
    // The second path is tried only when the first can't be read, not when it lacks a name.
    if (!osRelease) osRelease = ReadSmallFile("/usr/lib/os-release");
    utsname system{};
    // Without uname the distribution name stands alone; missing os-release text becomes an empty
    // string, for which OsReleaseName answers "Linux".
    if (uname(&system) != 0) return OsReleaseName(osRelease.value_or(""));
    return OsDescription(OsReleaseName(osRelease.value_or("")), system.sysname, system.release, system.machine);
}

std::string DeviceUtility::GetDeviceModel() {
    utsname system{};
    std::string machine = uname(&system) == 0 ? std::string(system.machine) : std::string();
    return ModelDescription(ReadTrimmed("/sys/class/dmi/id/sys_vendor"), ReadTrimmed("/sys/class/dmi/id/product_name"),
                            machine);
}

std::string DeviceUtility::GetDeviceUniqueId() {
    std::optional<std::string> machineId = ReadMachineId(MachineIdPaths());
    if (!machineId) {
        platform::Log::Warning(
            "DeviceUtility: no machine id in /etc/machine-id or /var/lib/dbus/machine-id, the device id is " +
            std::string(UnknownDeviceId));
        return std::string(UnknownDeviceId);
    }
    // The result changes when either the machine id or the application id does.
    return DeviceIdFromMachineId(*machineId, ApplicationIdStorage());
}

std::string DeviceUtility::NewRandomDeviceId() { return RandomHex(16); }

void DeviceUtility::SetApplicationId(std::string applicationId) { ApplicationIdStorage() = std::move(applicationId); }

std::string DeviceUtility::ApplicationId() { return ApplicationIdStorage(); }

std::vector<std::filesystem::path> DeviceUtility::MachineIdPaths() {
    return {"/etc/machine-id", "/var/lib/dbus/machine-id"};
}

std::optional<std::string> DeviceUtility::ReadMachineId(const std::vector<std::filesystem::path>& candidates) {
    for (const std::filesystem::path& path : candidates) {
        std::optional<std::string> text = ReadSmallFile(path);
        if (!text) continue;
        std::string id(Trim(*text));
        bool valid = id.size() == 32;
        for (char& c : id) {
            // Uppercase digits are folded because the text itself is the hash key: the same id in
            // another case would otherwise give another device id.
            if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
            valid = valid && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
        }
        // An empty or "uninitialized" file (containers, first boot) is no id: try the next.
        if (valid) return id;
    }
    return std::nullopt;
}

std::string DeviceUtility::DeviceIdFromMachineId(std::string_view machineId, std::string_view applicationId) {
    Sha256::Digest digest = HmacSha256(machineId, applicationId);
    constexpr char Hex[] = "0123456789abcdef";
    std::string id;
    // Eight digest bytes give 16 digits, high half first: 0x3f is written as "3f".
    for (size_t i = 0; i < 8; ++i) {
        id.push_back(Hex[digest[i] >> 4]);
        id.push_back(Hex[digest[i] & 0xF]);
    }
    return id;
}

std::string DeviceUtility::OsReleaseName(std::string_view osReleaseText) {
    std::string name, version, pretty;
    std::istringstream lines{std::string(osReleaseText)};
    // A later assignment of the same key replaces an earlier one. Blank lines, comments and lines
    // without an equals sign are passed over.
    for (std::string line; std::getline(lines, line);) {
        std::string_view entry = Trim(line);
        if (entry.empty() || entry.front() == '#') continue;
        size_t equals = entry.find('=');
        if (equals == std::string_view::npos) continue;
        std::string_view key = entry.substr(0, equals);
        std::string value = UnquoteOsReleaseValue(entry.substr(equals + 1));
        if (key == "PRETTY_NAME")
            pretty = value;
        else if (key == "NAME")
            name = value;
        else if (key == "VERSION_ID")
            version = value;
    }
    if (!pretty.empty()) return pretty;
    // NAME=Debian with VERSION_ID=12 gives "Debian 12".
    if (!name.empty()) return version.empty() ? name : name + " " + version;
    return "Linux";
}

std::string DeviceUtility::OsDescription(std::string_view distribution, std::string_view kernelName,
                                         std::string_view kernelRelease, std::string_view machine) {
    std::string kernel(kernelName);
    // An empty part is left out together with its space, so "Linux", "" and "x86_64" give "Linux
    // x86_64".
    for (std::string_view part : {kernelRelease, machine}) {
        if (part.empty()) continue;
        if (!kernel.empty()) kernel += ' ';
        kernel += part;
    }
    if (distribution.empty()) return kernel;
    if (kernel.empty()) return std::string(distribution);
    return std::string(distribution) + ", " + kernel;
}

std::string DeviceUtility::ModelDescription(std::string_view vendor, std::string_view product,
                                            std::string_view machine) {
    vendor = Trim(vendor);
    product = Trim(product);
    // A vendor without a product is not reported: the architecture is used, or "Unknown" when that
    // is empty too.
    if (product.empty()) return machine.empty() ? std::string("Unknown") : std::string(machine);
    // Avoids naming the maker twice: vendor "Foo" with product "Foo Book 3" gives "Foo Book 3".
    // The comparison is case-sensitive.
    if (vendor.empty() || product.starts_with(vendor)) return std::string(product);
    return std::string(vendor) + " " + std::string(product);
}

}  // namespace ZephyrUtils
