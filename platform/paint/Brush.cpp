#include "platform/paint/Brush.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace platform {

namespace {

Color32 BlendOver(Color32 dst, Color32 src) {
    if (src.a == 0) return dst;
    if (src.a == 255 || dst.a == 0) return src;
    const float sa = src.a / 255.0f, da = dst.a / 255.0f;
    const float oa = sa + da * (1 - sa);
    auto mix = [&](uint8_t s, uint8_t d) {
        return static_cast<uint8_t>(std::lround((s * sa + d * da * (1 - sa)) / oa));
    };
    return {mix(src.r, dst.r), mix(src.g, dst.g), mix(src.b, dst.b), static_cast<uint8_t>(std::lround(oa * 255))};
}

// BlendOver of one colour as table look-ups: for each alpha already on the surface, the three
// channels' results for every value below, worked out once with the float formula and kept while
// the colour stays the same, so a translucent stroke costs what an opaque one does.
class OverBlender {
public:
    void Use(Color32 src) {
        if (src == _src) return;
        _src = src;
        for (auto& table : _byAlpha) table.reset();
    }
    Color32 Blend(Color32 dst) {
        if (_src.a == 0) return dst;
        if (_src.a == 255 || dst.a == 0) return _src;
        std::unique_ptr<Table>& table = _byAlpha[dst.a];
        if (!table) table = Build(dst.a);
        return {table->r[dst.r], table->g[dst.g], table->b[dst.b], table->a};
    }

private:
    struct Table {
        uint8_t r[256], g[256], b[256], a;
    };
    std::unique_ptr<Table> Build(uint8_t alpha) const {
        auto table = std::make_unique<Table>();
        for (int v = 0; v < 256; ++v) {
            const auto d = static_cast<uint8_t>(v);
            Color32 out = BlendOver({d, d, d, alpha}, _src);
            table->r[v] = out.r;
            table->g[v] = out.g;
            table->b[v] = out.b;
            table->a = out.a;
        }
        return table;
    }
    Color32 _src{0, 0, 0, 0};
    std::unique_ptr<Table> _byAlpha[256];
};

// The x range of row `py` (a pixel centre's height) that can lie within `r` of the segment,
// widened a little against rounding: the capsule is convex, so its cut is the hull of the cuts of
// its two end circles and its middle band. Empty (lo > hi) when the row misses it.
std::pair<float, float> RowSpan(Vector2 from, Vector2 d, float len2, float r, float py) {
    float lo = 1e30f, hi = -1e30f;
    auto circle = [&](Vector2 c) {
        const float dy = py - c.y;
        if (dy * dy > r * r) return;
        const float half = std::sqrt(r * r - dy * dy);
        lo = std::min(lo, c.x - half);
        hi = std::max(hi, c.x + half);
    };
    circle(from);
    circle(from + d);
    if (len2 > 0) {
        // u = x - from.x; along: d.x u + qy d.y in [0, len2]; across: d.x qy - d.y u in [-r len, r len].
        const float qy = py - from.y, reach = r * std::sqrt(len2);
        float u0 = -1e30f, u1 = 1e30f;
        auto within = [&](float a, float b, float low, float high) {
            if (a == 0) {
                if (b < low || b > high) u0 = 1e30f;
                return;
            }
            float p = (low - b) / a, q = (high - b) / a;
            if (p > q) std::swap(p, q);
            u0 = std::max(u0, p);
            u1 = std::min(u1, q);
        };
        within(d.x, qy * d.y, 0, len2);
        within(-d.y, d.x * qy, -reach, reach);
        if (u0 <= u1) {
            lo = std::min(lo, from.x + u0);
            hi = std::max(hi, from.x + u1);
        }
    }
    return {lo - 2.0f, hi + 2.0f};
}

}  // namespace

Vector2 BrushStamp::UvToPixel(const Texture2D& texture, Vector2 uv) {
    return {uv.x * static_cast<float>(texture.width()), uv.y * static_cast<float>(texture.height())};
}

int BrushStamp::Dab(Texture2D& texture, Vector2 pixel, const Brush& brush) {
    return Line(texture, pixel, pixel, brush);
}

int BrushStamp::Line(Texture2D& texture, Vector2 from, Vector2 to, const Brush& brush) {
    const float r = std::max(brush.radius, 0.5f);
    const int w = texture.width(), h = texture.height();
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min(from.x, to.x) - r)));
    const int x1 = std::min(w - 1, static_cast<int>(std::ceil(std::max(from.x, to.x) + r)));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min(from.y, to.y) - r)));
    const int y1 = std::min(h - 1, static_cast<int>(std::ceil(std::max(from.y, to.y) + r)));
    if (x0 > x1 || y0 > y1) return 0;

    const Vector2 d = to - from;
    const float len2 = d.x * d.x + d.y * d.y;
    const float r2 = r * r;
    auto& pixels = texture.MutablePixels();
    static thread_local OverBlender blender;
    blender.Use(brush.color);
    int written = 0;
    for (int y = y0; y <= y1; ++y) {
        // Only the band the stroke sweeps over this row; the exact test below decides each pixel.
        auto [lo, hi] = RowSpan(from, d, len2, r, y + 0.5f);
        if (lo > hi) continue;
        const int xa = std::max(x0, static_cast<int>(std::floor(lo)));
        const int xb = std::min(x1, static_cast<int>(std::ceil(hi)));
        for (int x = xa; x <= xb; ++x) {
            const Vector2 p{x + 0.5f, y + 0.5f};
            float t = len2 > 0 ? ((p.x - from.x) * d.x + (p.y - from.y) * d.y) / len2 : 0.0f;
            t = std::clamp(t, 0.0f, 1.0f);
            const float cx = from.x + d.x * t - p.x, cy = from.y + d.y * t - p.y;
            if (cx * cx + cy * cy > r2) continue;
            Color32& px = pixels[static_cast<size_t>(y) * w + x];
            px = blender.Blend(px);
            ++written;
        }
    }
    if (written) texture.Apply();
    return written;
}

}  // namespace platform
