#include "game/screens/KiloFormatter.h"

#include "platform/scene/GameObject.h"

namespace Game::ZephyrTemplates::UI {

namespace {

// Thousands grouping with ",", as the "N0" format writes it in English.
std::string Grouped(uint64_t magnitude) {
    std::string digits = std::to_string(magnitude);
    std::string out;
    int count = 0;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (count > 0 && count % 3 == 0) out.insert(out.begin(), ',');
        out.insert(out.begin(), *it);
        ++count;
    }
    return out;
}

// The magnitude of a value at or above 10,000 with its suffix.
std::string Suffixed(uint64_t n, bool withTrillions) {
    uint64_t divisor = 1000;
    const char* suffix = "K";
    if (withTrillions && n >= 1'000'000'000'000ULL) {
        divisor = 1'000'000'000'000ULL;
        suffix = "T";
    } else if (n >= 1'000'000'000ULL) {
        divisor = 1'000'000'000ULL;
        suffix = "B";
    } else if (n >= 1'000'000ULL) {
        divisor = 1'000'000ULL;
        suffix = "M";
    }
    // floor(n / divisor * 10) in whole numbers: no rounding, no overflow.
    uint64_t tenths = n / (divisor / 10);
    std::string text = std::to_string(tenths / 10);  // "0.#": no grouping
    if (tenths % 10 != 0) text += "." + std::to_string(tenths % 10);
    return text + suffix;
}

std::string Format(int64_t num, bool withTrillions) {
    // The magnitude as unsigned, so the most negative value has one too.
    uint64_t magnitude = num < 0 ? 0 - static_cast<uint64_t>(num) : static_cast<uint64_t>(num);
    std::string text;
    if (num >= 10'000)
        text = Suffixed(magnitude, withTrillions);
    else if (num <= -10'000)
        text = "-" + Suffixed(magnitude, withTrillions);
    else
        text = (num < 0 ? "-" : "") + Grouped(magnitude);
    for (char& c : text)
        if (c == ',') c = '.';
    return text;
}

}  // namespace

std::string KiloFormatter::KiloFormat(int32_t num) { return Format(num, false); }
std::string KiloFormatter::KiloFormat(int64_t num) { return Format(num, true); }

}  // namespace Game::ZephyrTemplates::UI
