/*
 * Rasterises inside-test shapes into a grid of float RGBA pixels and writes the grid out as a PNG.
 * The static functions build shapes as closures that own copies of their numbers, points or
 * sub-shapes, so shapes can be nested and kept after the call that made them. Each fill blends
 * over what earlier fills left, which makes the order of the fills the stacking order. Save only
 * reads the grid, so drawing can go on after it.
 */
#include "Painter.h"

#include <algorithm>
#include <cmath>

namespace screengen {

// Starts as transparent white; with alpha 0 the first fill over a pixel takes nothing from this
// colour.
Painter::Painter(int width, int height)
    : _w(width), _h(height), _pixels(static_cast<size_t>(width * height), platform::Color{1, 1, 1, 0}) {}

void Painter::Fill(const Shape& shape, platform::Color color) {
    FillWith(shape, [color](float, float) { return color; });
}

void Painter::FillWith(const Shape& shape, const std::function<platform::Color(float, float)>& color) {
    constexpr int N = 4;
    for (int y = 0; y < _h; ++y)
        for (int x = 0; x < _w; ++x) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < N; ++sy)
                for (int sx = 0; sx < N; ++sx) {
                    // Samples sit at the centres of a 4 x 4 sub-grid: pixel 3 is tested at 3.125,
                    // 3.375, 3.625 and 3.875.
                    float px = static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / N;
                    float py = static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / N;
                    if (!shape(px, py)) continue;
                    platform::Color c = color(px, py);
                    // Colours are summed weighted by alpha, so a nearly transparent sample hardly
                    // tints the average.
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            // Leaves pixels without paint as they are and keeps the divisions by a below away from
            // zero.
            if (a <= 0) continue;
            // Divides by all 16 samples, not just the hits: 8 opaque hits give 0.5.
            const float coverage = a / (N * N);
            platform::Color src{r / a, g / a, b / a, coverage};
            platform::Color& dst = _pixels[static_cast<size_t>(y) * static_cast<size_t>(_w) + static_cast<size_t>(x)];
            // Source-over on colours stored without premultiplied alpha: 0.5 over 0.5 gives 0.5 +
            // 0.5 * 0.5 = 0.75, and mix divides by that to get the plain colour back.
            const float outA = src.a + dst.a * (1 - src.a);
            auto mix = [&](float s, float d) { return outA > 0 ? (s * src.a + d * dst.a * (1 - src.a)) / outA : 0.0f; };
            dst = {mix(src.r, dst.r), mix(src.g, dst.g), mix(src.b, dst.b), outA};
        }
}

bool Painter::Save(const std::string& path) const {
    platform::Texture2D texture(_w, _h);
    for (int y = 0; y < _h; ++y)
        for (int x = 0; x < _w; ++x)
            texture.SetPixel(x, y, _pixels[static_cast<size_t>(y) * static_cast<size_t>(_w) + static_cast<size_t>(x)]);
    return texture.SavePng(path);
}

Painter::Shape Painter::RoundRect(float x0, float y0, float x1, float y1, float r) {
    return [=](float x, float y) {
        if (x < x0 || x > x1 || y < y0 || y > y1) return false;
        // Nearest point of the rectangle shrunk by r on each side; r may be at most half the
        // shorter side, since std::clamp needs low <= high. In a 10 x 10 box at the origin with r
        // 3, (1, 1) clamps to (3, 3), and 8 <= 9 is inside.
        float cx = std::clamp(x, x0 + r, x1 - r), cy = std::clamp(y, y0 + r, y1 - r);
        float dx = x - cx, dy = y - cy;
        return dx * dx + dy * dy <= r * r;
    };
}

Painter::Shape Painter::Circle(float cx, float cy, float r) {
    return [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}

Painter::Shape Painter::Ring(float cx, float cy, float outer, float inner) {
    return [=](float x, float y) {
        float d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        return d <= outer * outer && d >= inner * inner;
    };
}

Painter::Shape Painter::Rect(float x0, float y0, float x1, float y1) {
    return [=](float x, float y) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; };
}

Painter::Shape Painter::Capsule(float ax, float ay, float bx, float by, float r) {
    return [=](float x, float y) {
        float vx = bx - ax, vy = by - ay;
        float len = vx * vx + vy * vy;
        // Position of the nearest point along the segment, 0 at a and 1 at b. Equal end points
        // would divide by zero, so they give t = 0 and the shape becomes a circle.
        float t = len > 0 ? std::clamp(((x - ax) * vx + (y - ay) * vy) / len, 0.0f, 1.0f) : 0.0f;
        float dx = x - (ax + t * vx), dy = y - (ay + t * vy);
        return dx * dx + dy * dy <= r * r;
    };
}

Painter::Shape Painter::Polygon(std::vector<std::pair<float, float>> points) {
    return [points = std::move(points)](float x, float y) {
        bool inside = false;
        for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            auto [xi, yi] = points[i];
            auto [xj, yj] = points[j];
            // Even-odd rule: each edge crossed to the right of the point flips the result. The
            // strict comparison on both ends counts a shared corner once and skips horizontal
            // edges, so yj - yi is never zero here.
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
        }
        return inside;
    };
}

Painter::Shape Painter::Minus(Shape a, Shape b) {
    return [a = std::move(a), b = std::move(b)](float x, float y) { return a(x, y) && !b(x, y); };
}
Painter::Shape Painter::Union(Shape a, Shape b) {
    return [a = std::move(a), b = std::move(b)](float x, float y) { return a(x, y) || b(x, y); };
}
Painter::Shape Painter::Intersect(Shape a, Shape b) {
    return [a = std::move(a), b = std::move(b)](float x, float y) { return a(x, y) && b(x, y); };
}

}  // namespace screengen
