#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Color.h"

namespace platform {

// A run of text with one style.
struct TextSpan {
    std::string text;
    bool bold = false;
    std::optional<Color> color;  // none: the text's own colour
    int link = -1;               // index into RichText::links, -1 outside links
};

struct RichText {
    std::vector<TextSpan> spans;
    std::vector<std::string> links;  // link ids in order of appearance

    std::string PlainText() const;
};

// Parses the markup subset <b>..</b>, <color=#RRGGBB[AA]>..</color> and <link="id">..</link>
// (the id may also be unquoted). Tags nest; anything else, including unmatched or malformed tags,
// stays literal text. With `enabled` false the whole text is one plain span.
RichText ParseRichText(std::string_view text, bool enabled = true);

}  // namespace platform
