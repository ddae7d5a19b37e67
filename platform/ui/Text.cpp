/*
 * Lays out a label's rich text and emits one quad per glyph. Drawing, link lookup, preferred
 * height and the resolved size go through Layout(), which rebuilds only when an input in its key
 * has changed. Glyph positions are in the rect's local space, as the writer expects.
 */
#include "platform/ui/Text.h"

#include "platform/ui/RectTransform.h"

namespace platform {

TextLayout Text::Build(float size) const {
    TextLayoutSettings s;
    s.fontSize = size;
    s.box = rectTransform().rect();
    s.alignment = _alignment;
    s.wrap = _wrap;
    s.lineSpacing = _lineSpacing;
    s.color = color();
    s.bold = _bold;
    return LayoutText(ParseRichText(_text, _richText), s);
}

const TextLayout& Text::Layout() {
    Rect box = rectTransform().rect();
    // Compared field by field so that an unchanged label costs no copy of its text.
    if (_key && _key->text == _text && _key->fontSize == _fontSize && _key->min == _bestFitMin &&
        _key->max == _bestFitMax && _key->alignment == _alignment && _key->rich == _richText && _key->wrap == _wrap &&
        _key->bold == _bold && _key->bestFit == _bestFit && _key->lineSpacing == _lineSpacing && _key->box == box &&
        _key->color == color())
        return _layout;
    _key = Key{_text, _fontSize, _bestFitMin, _bestFitMax,  _alignment, _richText,
               _wrap, _bold,     _bestFit,    _lineSpacing, box,        color()};
    if (!_bestFit) {
        _resolvedSize = _fontSize;
        _layout = Build(static_cast<float>(_fontSize));
        return _layout;
    }
    // Largest size in [min, max] whose layout fits the box, by bisection.
    auto fits = [&](const TextLayout& l) { return l.size.x <= box.width + 0.5f && l.size.y <= box.height + 0.5f; };
    // The bounds are forced to at least 1 and into order. The smallest size is built first and
    // kept even if it does not fit.
    int lo = std::max(1, _bestFitMin), hi = std::max(lo, _bestFitMax);
    TextLayout best = Build(static_cast<float>(lo));
    int bestSize = lo;
    while (lo < hi) {
        // Rounds up so the search ends: with lo = 10 and hi = 11, rounding down would give 10
        // again and lo would never move.
        int mid = (lo + hi + 1) / 2;
        TextLayout l = Build(static_cast<float>(mid));
        if (fits(l)) {
            lo = mid;
            best = std::move(l);
            bestSize = mid;
        } else {
            hi = mid - 1;
        }
    }
    _resolvedSize = bestSize;
    _layout = std::move(best);
    return _layout;
}

int Text::ResolvedFontSize() {
    // The size is set as part of layout, so that has to be current first.
    Layout();
    return _resolvedSize;
}

float Text::preferredWidth() {
    TextLayoutSettings s;
    s.fontSize = static_cast<float>(_fontSize);
    // Measures unwrapped at the set font size, ignoring best fit and bypassing the cached layout,
    // so each call lays the text out again.
    s.wrap = false;
    s.bold = _bold;
    return LayoutText(ParseRichText(_text, _richText), s).size.x;
}

float Text::preferredHeight() { return Layout().size.y; }

std::optional<std::string> Text::GetLinkAt(Vector2 screenPoint) {
    const TextLayout& l = Layout();
    if (l.links.empty()) return std::nullopt;
    // Links are looked up in the same pivot-relative space the text was laid out in, so the screen
    // point is converted first.
    return l.LinkAt(rectTransform().ScreenToLocal(screenPoint));
}

void Text::Populate(UiMeshWriter& w) {
    for (const LaidGlyph& g : Layout().glyphs) w.AddQuad(g.font->atlas(), g.rect, g.uv, g.color);
}

}  // namespace platform
