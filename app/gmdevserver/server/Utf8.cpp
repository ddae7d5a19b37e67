/*
 * Checks and repairs UTF-8 by stepping through the text one sequence at a time. Both public
 * functions rely on SequenceLength, whose 0 means ill-formed and otherwise says how far to
 * advance.
 */
#include "app/gmdevserver/server/Utf8.h"

#include <cstdint>

namespace gmdev {

namespace {

// The length of the well-formed sequence at text[at], or 0 when it is ill-formed
// (the table of well-formed byte sequences of the Unicode standard, chapter 3).
size_t SequenceLength(std::string_view text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[at + i]); };
    const size_t left = text.size() - at;
    const uint8_t lead = byte(0);
    if (lead < 0x80) return 1;
    const auto continuation = [&](size_t i, uint8_t low = 0x80, uint8_t high = 0xBF) {
        // The test against left comes first, so a sequence cut off at the end of the text is
        // ill-formed and is not read past.
        return i < left && byte(i) >= low && byte(i) <= high;
    };
    // C0 and C1 could only start overlong forms, and 80 to BF are continuation bytes without a
    // lead; they all fall through to 0.
    if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        // The second byte carries the special cases: E0 80 80 would be an overlong U+0000, and ED
        // A0 80 would be the surrogate U+D800.
        const uint8_t low = lead == 0xE0 ? 0xA0 : 0x80;
        const uint8_t high = lead == 0xED ? 0x9F : 0xBF;
        return continuation(1, low, high) && continuation(2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const uint8_t low = lead == 0xF0 ? 0x90 : 0x80;
        // F4 8F BF BF is U+10FFFF, the last code point.
        const uint8_t high = lead == 0xF4 ? 0x8F : 0xBF;
        return continuation(1, low, high) && continuation(2) && continuation(3) ? 4 : 0;
    }
    return 0;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
    for (size_t at = 0; at < text.size();) {
        const size_t length = SequenceLength(text, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

std::string ValidUtf8(std::string_view text) {
    if (IsValidUtf8(text)) return std::string(text);
    std::string valid;
    // A replacement takes three bytes for one, so the extra 8 cover four bad bytes before the
    // string has to grow.
    valid.reserve(text.size() + 8);
    for (size_t at = 0; at < text.size();) {
        const size_t length = SequenceLength(text, at);
        if (length == 0) {
            valid += "\xEF\xBF\xBD";
            // Moves on one byte only, so a valid character right after the damage survives: E2 82
            // followed by "b" gives two U+FFFD and then "b".
            ++at;
        } else {
            valid.append(text.substr(at, length));
            at += length;
        }
    }
    return valid;
}

}  // namespace gmdev
