#pragma once

#include <string>
#include <string_view>

namespace gmdev {

// Whether text is well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool IsValidUtf8(std::string_view text);

// text with every ill-formed sequence replaced by U+FFFD, so it can always be written as JSON.
std::string ValidUtf8(std::string_view text);

}  // namespace gmdev
