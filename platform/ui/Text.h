#pragma once

#include <optional>
#include <string>

#include "platform/text/TextLayout.h"
#include "platform/ui/Graphic.h"

namespace platform {

// A text label in its rect: DejaVu Sans, rich-text markup (<b>, <color>, <link>), wrapping,
// alignment and optional best fit.
class Text : public Graphic {
public:
    const std::string& text() const { return _text; }
    void SetText(std::string t) { _text = std::move(t); }
    int fontSize() const { return _fontSize; }
    void SetFontSize(int size) { _fontSize = size; }
    TextAnchor alignment() const { return _alignment; }
    void SetAlignment(TextAnchor a) { _alignment = a; }
    bool supportRichText() const { return _richText; }
    void SetSupportRichText(bool on) { _richText = on; }
    bool wrapping() const { return _wrap; }
    void SetWrapping(bool on) { _wrap = on; }
    float lineSpacing() const { return _lineSpacing; }
    void SetLineSpacing(float s) { _lineSpacing = s; }
    bool bold() const { return _bold; }
    void SetBold(bool on) { _bold = on; }
    // Shrinks the size (down to minSize) until the text fits its rect; maxSize caps growth.
    bool resizeTextForBestFit() const { return _bestFit; }
    void SetBestFit(bool on, int minSize = 10, int maxSize = 40) {
        _bestFit = on;
        _bestFitMin = minSize;
        _bestFitMax = maxSize;
    }

    // The layout as drawn now (rect-local units).
    const TextLayout& Layout();
    // Font size in use after best fit.
    int ResolvedFontSize();
    float preferredWidth();
    float preferredHeight();
    // Id of the <link> under a screen point, or none.
    std::optional<std::string> GetLinkAt(Vector2 screenPoint);

    void Populate(UiMeshWriter& writer) override;
    std::string TypeName() const override { return "Text"; }

private:
    TextLayout Build(float size) const;

    std::string _text;
    int _fontSize = 32;
    TextAnchor _alignment = TextAnchor::UpperLeft;
    bool _richText = true;
    bool _wrap = true;
    float _lineSpacing = 1.0f;
    bool _bold = false;
    bool _bestFit = false;
    int _bestFitMin = 10, _bestFitMax = 40;

    // Cache key of the last layout.
    struct Key {
        std::string text;
        int fontSize, min, max;
        TextAnchor alignment;
        bool rich, wrap, bold, bestFit;
        float lineSpacing;
        Rect box;
        Color color;
        bool operator==(const Key&) const = default;
    };
    std::optional<Key> _key;
    TextLayout _layout;
    int _resolvedSize = 0;
};

}  // namespace platform
