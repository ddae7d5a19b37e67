/*
 * Places styled text in a box as glyph quads for drawing and character cells for hit tests.
 * LayoutText flattens the spans into characters with their font and glyph, breaks them into lines,
 * then positions each line from the alignment and the total height. Breaking and placing share one
 * advance function, so measured widths match the drawn ones. Laid glyphs hold raw font pointers,
 * so the fonts must outlive the layout.
 */
#include "platform/text/TextLayout.h"

namespace platform {

namespace {

// One decoded character. `span` points into the caller's RichText and is used only during the
// layout call.
struct Char {
    char32_t cp;
    const TextSpan* span;
    const Font* font;
    const Font::Glyph* glyph;
};

struct Line {
    size_t begin, end;  // chars [begin, end), trailing spaces excluded from the width
    float width;
};

bool IsSpace(char32_t c) { return c == U' ' || c == U'\t'; }

}  // namespace

// Cells span the whole advance and line height, so gaps between letter shapes still hit the link.
std::optional<std::string> TextLayout::LinkAt(Vector2 point) const {
    for (auto& c : cells)
        if (c.link >= 0 && c.rect.Contains(point)) return links[static_cast<size_t>(c.link)];
    return std::nullopt;
}

TextLayout LayoutText(const RichText& text, const TextLayoutSettings& s) {
    return LayoutText(text, s, Font::Default(), Font::DefaultBold());
}

TextLayout LayoutText(const RichText& text, const TextLayoutSettings& s, const Font& regular, const Font& bold) {
    TextLayout out;
    out.links = text.links;
    const float size = s.fontSize;
    std::vector<Char> chars;
    for (const TextSpan& span : text.spans) {
        // Bold text falls back to the regular face when the bold one did not load.
        const Font* font = (span.bold || s.bold) && bold.IsLoaded() ? &bold : &regular;
        for (char32_t cp : DecodeUtf8(span.text)) {
            // Dropped so that "\r\n" makes a single line break.
            if (cp == U'\r') continue;
            chars.push_back({cp, &span, font, cp == U'\n' ? nullptr : font->Find(cp)});
        }
    }
    // Pen movement for character i at the requested size, with kerning against its predecessor.
    // Kerning needs both glyphs from the same font; a character without a glyph moves nothing.
    auto advance = [&](size_t i) {
        const Char& c = chars[i];
        if (!c.glyph) return 0.0f;
        float a = c.glyph->advance * size / c.font->bakeSize();
        if (i > 0 && chars[i - 1].font == c.font && chars[i - 1].glyph)
            a += c.font->Kerning(*chars[i - 1].glyph, *c.glyph, size);
        return a;
    };

    // Break into lines.
    const bool wrap = s.wrap && s.box.width > 0;
    std::vector<Line> lines;
    size_t i = 0;
    // The index may equal the size, so text ending in '\n' gets a final empty line: "a\n" makes
    // two lines.
    while (i <= chars.size()) {
        size_t begin = i;
        float pen = 0;
        size_t breakAt = SIZE_MAX;  // first char after the last space run
        size_t end = begin;
        bool newline = false;
        for (; end < chars.size(); ++end) {
            if (chars[end].cp == U'\n') {
                newline = true;
                break;
            }
            float a = advance(end);
            // A line takes at least one character, so the loop advances even in a box narrower
            // than a glyph. Spaces never force a wrap, and the small tolerance absorbs rounding
            // when text exactly fits.
            if (wrap && end > begin && !IsSpace(chars[end].cp) && pen + a > s.box.width + 1e-3f) break;
            pen += a;
            if (IsSpace(chars[end].cp)) breakAt = end + 1;
        }
        size_t next = end;
        if (!newline && end < chars.size()) {
            // Wrapped: go back to the last space if there was one on this line.
            if (breakAt != SIZE_MAX && breakAt > begin) end = next = breakAt;
        } else if (newline) {
            next = end + 1;
        } else {
            // One past the size ends the outer loop.
            next = chars.size() + 1;
        }
        // Trailing spaces stay in the line but not in its width, so they do not shift centred or
        // right-aligned text.
        size_t visibleEnd = end;
        while (visibleEnd > begin && IsSpace(chars[visibleEnd - 1].cp)) --visibleEnd;
        float width = 0;
        for (size_t k = begin; k < visibleEnd; ++k) width += advance(k);
        lines.push_back({begin, end, width});
        // Spaces that caused a wrap are swallowed at the start of the next line.
        if (!newline && next <= chars.size())
            while (next < chars.size() && IsSpace(chars[next].cp)) ++next;
        i = next;
        if (i == chars.size() && !newline) break;
    }
    // The loop makes one line even for empty text; without this the layout would report a height.
    if (chars.empty()) lines.clear();

    // Line spacing and baseline come from the regular face, also for bold text, so all lines are
    // evenly spaced.
    float lineHeight = regular.LineHeight(size) * s.lineSpacing;
    float ascent = regular.Ascent(size);
    float total = lineHeight * static_cast<float>(lines.size());
    float widest = 0;
    for (auto& l : lines) widest = std::max(widest, l.width);
    out.size = {widest, total};
    out.lineCount = static_cast<int>(lines.size());

    int anchor = static_cast<int>(s.alignment);
    // Relies on TextAnchor listing three columns per row: MiddleRight is 5, so column 2 and row 1.
    int column = anchor % 3, row = anchor / 3;
    // The upper edge of the first line. For a box at y 0 with height 100 and a total of 40, it is
    // 100, 70 or 40 for upper, middle and lower.
    float top;
    if (row == 0)
        top = s.box.height > 0 ? s.box.yMax() : s.box.y;
    else if (row == 1)
        top = s.box.y + s.box.height * 0.5f + total * 0.5f;
    else
        top = s.box.y + total;

    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        float x;
        if (column == 0)
            x = s.box.x;
        else if (column == 1)
            x = s.box.x + (s.box.width - line.width) * 0.5f;
        else
            x = s.box.xMax() - line.width;
        float lineTop = top - lineHeight * static_cast<float>(li);
        float baseline = lineTop - ascent;
        for (size_t k = line.begin; k < line.end; ++k) {
            const Char& c = chars[k];
            float a = advance(k);
            // Kerning moves the pen before the glyph.
            float kern = a - (c.glyph ? c.glyph->advance * size / c.font->bakeSize() : 0.0f);
            x += kern;
            int link = c.span->link;
            // Every character gets a cell, spaces included, while blank ones get no quad; cells
            // and glyphs therefore do not match by index.
            out.cells.push_back({{x, lineTop - lineHeight, a - kern, lineHeight}, link});
            if (c.glyph && !IsSpace(c.cp) && c.glyph->box.width > 0) {
                float scale = size / c.font->bakeSize();
                const Rect& b = c.glyph->box;
                // The glyph box is relative to the pen and baseline at bake size; at size 32 with
                // bake size 64 it is halved.
                out.glyphs.push_back({{x + b.x * scale, baseline + b.y * scale, b.width * scale, b.height * scale},
                                      c.glyph->uv,
                                      c.span->color.value_or(s.color),
                                      c.font,
                                      link});
            }
            x += a - kern;
        }
    }
    return out;
}

// Markup is off, so tags show as typed. The same face serves as regular and bold.
TextLayout LayoutPlainText(std::string_view text, float fontSize, const Font& font, Color color) {
    TextLayoutSettings s;
    s.fontSize = fontSize;
    s.alignment = TextAnchor::MiddleCenter;
    s.wrap = false;
    s.color = color;
    return LayoutText(ParseRichText(text, false), s, font, font);
}

}  // namespace platform
