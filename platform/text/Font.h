#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Rect.h"
#include "platform/texture/Texture2D.h"

namespace platform {

// A TrueType font baked once into a glyph atlas (white, alpha = coverage) at a fixed pixel size;
// layouts scale the baked glyphs to the size asked for.
class Font {
public:
    struct Glyph {
        Rect uv;        // in the atlas, row 0 at the bottom
        Rect box;       // at bake size, relative to the pen on the baseline, y up
        float advance;  // at bake size
        int index;      // glyph index in the font, for kerning
    };

    // None when the file is missing or not a font; the reason goes to `error`.
    static std::shared_ptr<Font> Load(const std::string& path, float bakeSize = 64.0f, std::string* error = nullptr);

    // DejaVu Sans (regular and bold) from the standard paths or the ones set here. A font that
    // cannot be read logs an error once and lays out nothing.
    static Font& Default();
    static Font& DefaultBold();
    static void SetDefaultPaths(std::string regular, std::string bold);
    static const std::string& DefaultPath();
    static const std::string& DefaultBoldPath();

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    bool IsLoaded() const { return _loaded; }
    const std::string& path() const { return _path; }
    const std::shared_ptr<Texture2D>& atlas() const { return _atlas; }
    float bakeSize() const { return _bakeSize; }

    // Glyph for a code point; unknown code points map to '?', none if even that is missing.
    const Glyph* Find(char32_t codePoint) const;
    // Kerning between two glyphs in pixels at `size`.
    float Kerning(const Glyph& left, const Glyph& right, float size) const;
    float Ascent(float size) const { return _ascent * size / _bakeSize; }
    float Descent(float size) const { return _descent * size / _bakeSize; }  // negative
    float LineHeight(float size) const { return (_ascent - _descent + _lineGap) * size / _bakeSize; }

private:
    Font() = default;
    static std::shared_ptr<Font> Empty();
    static Font& LoadDefault(Font*& slot, const std::string& path);
    struct Impl;

    bool _loaded = false;
    std::string _path;
    float _bakeSize = 64.0f;
    float _ascent = 0, _descent = 0, _lineGap = 0;
    float _scale = 1;  // font units to bake pixels
    std::vector<unsigned char> _data;
    std::unique_ptr<Impl> _impl;
    std::shared_ptr<Texture2D> _atlas;
    std::unordered_map<char32_t, Glyph> _glyphs;
};

// Decodes UTF-8; malformed bytes read as U+FFFD.
std::u32string DecodeUtf8(std::string_view text);

}  // namespace platform
