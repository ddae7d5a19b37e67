#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Rect.h"
#include "platform/text/Font.h"
#include "platform/text/RichText.h"

namespace platform {

// Where text sits in its box.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

struct TextLayoutSettings {
    float fontSize = 32.0f;
    // The box the text is placed in (y up). With zero width the text never wraps and is aligned
    // around the box's x; with zero height it is aligned around the box's y.
    Rect box;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    float lineSpacing = 1.0f;
    Color color = Color::white();
    bool bold = false;  // the whole text in the bold face
};

// One glyph quad: position in the layout's units, uv in its font's atlas.
struct LaidGlyph {
    Rect rect;
    Rect uv;
    Color color;
    const Font* font;
    int link;
};

// A character's cell (pen advance by line height), for hit tests.
struct LaidCell {
    Rect rect;
    int link;
};

struct TextLayout {
    std::vector<LaidGlyph> glyphs;
    std::vector<LaidCell> cells;
    std::vector<std::string> links;
    Vector2 size;  // widest line by total height
    int lineCount = 0;

    // The link id whose characters cover `point` (layout units), or none.
    std::optional<std::string> LinkAt(Vector2 point) const;
};

// Lays out styled spans with the default regular and bold faces: kerning, word wrapping (long
// words break between characters), '\n' line breaks, alignment.
TextLayout LayoutText(const RichText& text, const TextLayoutSettings& settings);
TextLayout LayoutText(const RichText& text, const TextLayoutSettings& settings, const Font& regular, const Font& bold);
// Plain text in one face, centred on the origin: for labels outside canvases.
TextLayout LayoutPlainText(std::string_view text, float fontSize, const Font& font = Font::Default(),
                           Color color = Color::white());

}  // namespace platform
