/*
 * Bakes a TrueType font into one alpha atlas and answers glyph, kerning and metric queries from
 * it. Load reads the file, packs the fixed code point ranges, flips the bitmap into a texture and
 * records a glyph for the characters the font has. The default regular and bold faces load on
 * first use into two global slots, and SetDefaultPaths empties a slot whose path changed, so the
 * next request loads again. DecodeUtf8 needs no font; it yields the code points that Find takes.
 */
#include "platform/text/Font.h"

#include <fstream>
#include <iterator>

#include <stb_truetype.h>

#include "platform/core/Log.h"

namespace platform {

// stb keeps pointers into Font::_data here, so those bytes must stay unchanged for as long as the
// font is used.
struct Font::Impl {
    stbtt_fontinfo info;
};

namespace {

// Both ends are inclusive, so 0x20 to 0x7E counts 95 characters.
struct Range {
    char32_t first, last;
};
// Latin with its common extensions, general punctuation, the euro sign, Greek and Cyrillic.
constexpr Range kRanges[] = {{0x20, 0x7E},     {0xA0, 0xFF},     {0x100, 0x17F},   {0x370, 0x3FF},   {0x400, 0x45F},
                             {0x2010, 0x2027}, {0x2030, 0x203A}, {0x20AC, 0x20AC}, {0x2122, 0x2122}, {0xFFFD, 0xFFFD}};

std::string g_regularPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
std::string g_boldPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// Null until first asked for. A failed load fills the slot too, with an empty font.
Font* g_regular = nullptr;
Font* g_bold = nullptr;

}  // namespace

// Defined here because unique_ptr<Impl> needs the complete Impl to destroy it.
Font::~Font() = default;

std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        // Continuation bytes that follow the lead byte, judged by its top bits; -1 marks a byte
        // that cannot start a sequence.
        int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
        // Keeps the payload bits of the lead byte. For E2 82 AC, extra is 2 and the mask 0x0F,
        // giving 0x2; the loop then makes 0x82 and 0x20AC, the euro sign.
        char32_t cp = extra <= 0 ? b : (b & (0x3F >> extra));
        bool ok = extra >= 0 && i + extra < s.size();
        for (int k = 1; ok && k <= extra; ++k) {
            auto c = static_cast<unsigned char>(s[i + k]);
            ok = (c & 0xC0) == 0x80;
            cp = (cp << 6) | (c & 0x3F);
        }
        if (!ok) {
            // Only one byte is skipped, so decoding resumes at the very next one; a cut-off E2 82
            // yields two U+FFFD.
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

std::shared_ptr<Font> Font::Load(const std::string& path, float bakeSize, std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<Font> {
        if (error) *error = why;
        return nullptr;
    };
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot open font file '" + path + "'");
    std::shared_ptr<Font> font(new Font());
    font->_data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    font->_path = path;
    font->_bakeSize = bakeSize;
    font->_impl = std::make_unique<Impl>();
    const unsigned char* data = font->_data.data();
    // The size test comes first so that stb does not read a header from a shorter file.
    if (font->_data.size() < 12 || stbtt_GetFontOffsetForIndex(data, 0) < 0 ||
        !stbtt_InitFont(&font->_impl->info, data, stbtt_GetFontOffsetForIndex(data, 0)))
        return fail("'" + path + "' is not a TrueType font");

    const stbtt_fontinfo& info = font->_impl->info;
    // Makes ascent minus descent equal bakeSize pixels; the metrics below are stored at that size.
    font->_scale = stbtt_ScaleForPixelHeight(&info, bakeSize);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    font->_ascent = ascent * font->_scale;
    font->_descent = descent * font->_scale;
    font->_lineGap = gap * font->_scale;

    // Pack every range; grow the atlas until it fits.
    std::vector<stbtt_pack_range> ranges;
    std::vector<std::vector<stbtt_packedchar>> packed;
    for (const Range& r : kRanges) packed.emplace_back(r.last - r.first + 1);
    for (size_t i = 0; i < std::size(kRanges); ++i) {
        stbtt_pack_range pr{};
        pr.font_size = bakeSize;
        pr.first_unicode_codepoint_in_range = static_cast<int>(kRanges[i].first);
        pr.num_chars = static_cast<int>(packed[i].size());
        // stb writes its results through this pointer, so the inner vectors must not be resized
        // before the glyphs are read below.
        pr.chardata_for_range = packed[i].data();
        ranges.push_back(pr);
    }
    int width = 1024, height = 1024;
    std::vector<unsigned char> bitmap;
    bool packedOk = false;
    while (!packedOk && height <= 4096) {
        bitmap.assign(static_cast<size_t>(width) * height, 0);
        stbtt_pack_context pc;
        if (!stbtt_PackBegin(&pc, bitmap.data(), width, height, 0, 2, nullptr)) break;
        packedOk = stbtt_PackFontRanges(&pc, data, 0, ranges.data(), static_cast<int>(ranges.size())) != 0;
        stbtt_PackEnd(&pc);
        // Doubles width and height in turn: 1024x1024, 2048x1024, 2048x2048 and so on. The last
        // size tried is 8192x4096.
        if (!packedOk) (width == height ? width : height) *= 2;
    }
    if (!packedOk) return fail("glyphs of '" + path + "' do not fit an atlas");

    // stb writes rows top down; textures keep row 0 at the bottom.
    font->_atlas = std::make_shared<Texture2D>(width, height, Color32{255, 255, 255, 0});
    font->_atlas->SetName(path);
    auto& pixels = font->_atlas->MutablePixels();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<size_t>(height - 1 - y) * width + x].a = bitmap[static_cast<size_t>(y) * width + x];
    font->_atlas->Apply();

    for (size_t i = 0; i < std::size(kRanges); ++i)
        for (size_t k = 0; k < packed[i].size(); ++k) {
            const stbtt_packedchar& pc = packed[i][k];
            char32_t cp = kRanges[i].first + static_cast<char32_t>(k);
            int index = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
            // Index 0 is the font's missing-glyph shape. Leaving such characters out lets Find
            // fall back to '?'; U+FFFD is kept regardless.
            if (index == 0 && cp != 0xFFFD) continue;
            Glyph g;
            // The bottom edge comes from y1 because the rows were flipped: with height 1024 and y1
            // = 50, the glyph starts at row 974.
            g.uv = {pc.x0 / float(width), 1.0f - pc.y1 / float(height), (pc.x1 - pc.x0) / float(width),
                    (pc.y1 - pc.y0) / float(height)};
            // stb offsets grow downwards, so yoff2 = 10 puts the box bottom at -10, below the
            // baseline.
            g.box = {pc.xoff, -pc.yoff2, pc.xoff2 - pc.xoff, pc.yoff2 - pc.yoff};
            g.advance = pc.xadvance;
            g.index = index;
            font->_glyphs.emplace(cp, g);
        }
    font->_loaded = true;
    return font;
}

const Font::Glyph* Font::Find(char32_t cp) const {
    auto it = _glyphs.find(cp);
    if (it != _glyphs.end()) return &it->second;
    it = _glyphs.find(U'?');
    return it != _glyphs.end() ? &it->second : nullptr;
}

// Scales font units to bake pixels, then to `size`: -3 bake pixels at bake size 64 become -1.5 at
// 32. Both glyphs must come from this font.
float Font::Kerning(const Glyph& left, const Glyph& right, float size) const {
    if (!_impl) return 0.0f;
    int k = stbtt_GetGlyphKernAdvance(&_impl->info, left.index, right.index);
    return k == 0 ? 0.0f : k * _scale * size / _bakeSize;
}

// With no glyphs, metrics or Impl, Find gives null and Kerning and LineHeight give 0.
std::shared_ptr<Font> Font::Empty() { return std::shared_ptr<Font>(new Font()); }

Font& Font::LoadDefault(Font*& slot, const std::string& path) {
    if (!slot) {
        std::string error;
        auto font = Load(path, 64.0f, &error);
        if (!font) {
            Log::Error("Font: " + error + "; text will not be drawn");
            font = Empty();  // keeps every caller working
        }
        // Fonts live for the whole program: layouts may still point at a replaced one.
        static auto* kept = new std::vector<std::shared_ptr<Font>>();
        kept->push_back(font);
        // Set after a failure as well, so the file is not tried again on each call.
        slot = font.get();
    }
    return *slot;
}

Font& Font::Default() { return LoadDefault(g_regular, g_regularPath); }
Font& Font::DefaultBold() { return LoadDefault(g_bold, g_boldPath); }

void Font::SetDefaultPaths(std::string regular, std::string bold) {
    // Compared before the paths are overwritten; an unchanged path keeps its loaded face.
    if (regular != g_regularPath) g_regular = nullptr;
    if (bold != g_boldPath) g_bold = nullptr;
    g_regularPath = std::move(regular);
    g_boldPath = std::move(bold);
}

const std::string& Font::DefaultPath() { return g_regularPath; }
const std::string& Font::DefaultBoldPath() { return g_boldPath; }

}  // namespace platform
