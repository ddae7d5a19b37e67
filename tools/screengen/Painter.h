#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Color.h"
#include "platform/texture/Texture2D.h"

namespace screengen {

// Anti-aliased vector drawing into an RGBA picture: shapes are inside-tests in pixel units
// (origin bottom left, y up), sampled 4 x 4 per pixel and blended over what is there.
class Painter {
public:
    using Shape = std::function<bool(float x, float y)>;

    Painter(int width, int height);
    int Width() const { return _w; }
    int Height() const { return _h; }

    void Fill(const Shape& shape, platform::Color color);
    // Colour per sample point (gradients, shading); alpha 0 draws nothing there.
    void FillWith(const Shape& shape, const std::function<platform::Color(float x, float y)>& color);
    bool Save(const std::string& path) const;

    static Shape RoundRect(float x0, float y0, float x1, float y1, float r);
    static Shape Circle(float cx, float cy, float r);
    static Shape Ring(float cx, float cy, float outer, float inner);
    static Shape Rect(float x0, float y0, float x1, float y1);
    // A thick line with round ends.
    static Shape Capsule(float ax, float ay, float bx, float by, float r);
    static Shape Polygon(std::vector<std::pair<float, float>> points);
    static Shape Minus(Shape a, Shape b);
    static Shape Union(Shape a, Shape b);
    static Shape Intersect(Shape a, Shape b);

private:
    int _w, _h;
    std::vector<platform::Color> _pixels;
};

}  // namespace screengen
