/*
 * Lays text out into glyph quads lazily and caches the result per label. The setters merely mark a
 * label dirty; GetLayout runs the shared layout function when the label is dirty or that function
 * has been replaced since. Activation enters the label in the text label registry, and
 * deactivation or destruction takes it out.
 */
#include "platform/render/TextLabel3D.h"

#include "platform/text/Font.h"
#include "platform/text/TextLayout.h"

namespace platform {

TextLabel3D::~TextLabel3D() { RenderRegistry::TextLabels().Remove(this); }
void TextLabel3D::OnActivated() { RenderRegistry::TextLabels().Add(this); }
void TextLabel3D::OnDeactivated() { RenderRegistry::TextLabels().Remove(this); }

void TextLabel3D::SetText(std::string t) {
    if (t == _text) return;
    _text = std::move(t);
    _dirty = true;
}

void TextLabel3D::SetColor(Color c) {
    if (c == _color) return;
    _color = c;
    _dirty = true;
}

namespace {

// Starts above a label's own 0. SetLayoutFunction raises it, which makes the caches of all labels
// stale without visiting them.
uint64_t g_layoutGeneration = 1;

// One em high, centred on the origin, in the UI layer's default font.
TextLabel3D::Layout DefaultLayout(const std::string& text, Color color) {
    const Font& font = Font::Default();
    TextLabel3D::Layout out;
    if (!font.IsLoaded()) return out;
    TextLayout laid = LayoutPlainText(text, 1.0f, font, color);
    out.atlas = font.atlas();
    out.glyphs.reserve(laid.glyphs.size());
    for (const LaidGlyph& g : laid.glyphs) out.glyphs.push_back({g.rect, g.uv, g.color});
    return out;
}

}  // namespace

// Assigning through this reference leaves the generation alone, so existing caches stay.
TextLabel3D::LayoutFunction& TextLabel3D::layoutFunction() {
    static LayoutFunction fn = DefaultLayout;
    return fn;
}

void TextLabel3D::SetLayoutFunction(LayoutFunction fn) {
    layoutFunction() = fn ? std::move(fn) : LayoutFunction(DefaultLayout);
    ++g_layoutGeneration;
}

const TextLabel3D::Layout& TextLabel3D::GetLayout() {
    if (_dirty || _layoutGeneration != g_layoutGeneration) {
        _layoutGeneration = g_layoutGeneration;
        auto& fn = layoutFunction();
        _layout = fn ? fn(_text, _color) : Layout{};
        _dirty = false;
    }
    return _layout;
}

}  // namespace platform
