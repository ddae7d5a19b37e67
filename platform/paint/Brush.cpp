#include "platform/paint/Brush.h"

#include <algorithm>
#include <cmath>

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

}  // namespace

Vector2 BrushStamp::UvToPixel(const Texture2D& texture, Vector2 uv) {
    return {uv.x * static_cast<float>(texture.width()), uv.y * static_cast<float>(texture.height())};
}

int BrushStamp::Dab(Texture2D& texture, Vector2 pixel, const Brush& brush) { return Line(texture, pixel, pixel, brush); }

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
    int written = 0;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const Vector2 p{x + 0.5f, y + 0.5f};
            float t = len2 > 0 ? ((p.x - from.x) * d.x + (p.y - from.y) * d.y) / len2 : 0.0f;
            t = std::clamp(t, 0.0f, 1.0f);
            const float cx = from.x + d.x * t - p.x, cy = from.y + d.y * t - p.y;
            if (cx * cx + cy * cy > r2) continue;
            Color32& px = pixels[static_cast<size_t>(y) * w + x];
            px = BlendOver(px, brush.color);
            ++written;
        }
    }
    if (written) texture.Apply();
    return written;
}

}  // namespace platform
